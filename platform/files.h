#pragma once
// File access for the game: the persistent data folder, text reading that
// tolerates any line-ending convention, and crash-safe writes.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rillmark::files {

// Overrides where persistent data lives (--data-dir); an empty dir clears it.
// A relative dir is taken from the current folder and kept absolute. Gives
// the override it replaces.
std::string setPersistentDataPath(std::string dir);
// The persistent data folder without a trailing slash, created on demand:
// the override, else $RILLMARK_DATA_DIR, else $XDG_DATA_HOME/rillmark, else
// $HOME/.local/share/rillmark.
std::string persistentDataPath();

// Where pictures made once are kept between runs, without a trailing slash
// and not created: the override (--cache-dir), else $RILLMARK_CACHE_DIR, else
// $XDG_CACHE_HOME/rillmark, else $HOME/.cache/rillmark. Anything in it may be
// deleted at any time.
void setCachePath(std::string dir);
std::string cachePath();

bool exists(const std::string& path);

// The folder of the running program (symbolic links resolved), without a
// trailing slash; empty where the system cannot tell.
std::string executableDir();

// Readers give nullopt and log one line when the file cannot be read.
// Lines end at "\n", "\r\n" or "\r"; a leading UTF-8 byte-order mark is dropped.
std::optional<std::vector<std::string>> readLines(const std::string& path);
// The bytes as stored.
std::optional<std::string> readAll(const std::string& path);
// The lines joined with nothing between them.
std::optional<std::string> readTextJoined(const std::string& path);
// The same two readings of bytes already in hand (a download, say).
std::vector<std::string> splitLines(std::string_view bytes);
std::string joinedLines(std::string_view bytes);

// Replaces a regular file atomically (the old content survives any failure,
// which is logged), or makes a new one. A link to a file stays a link and the
// file it names is replaced. A device or a pipe is written through, never
// replaced (a pipe without a reader fails at once); a folder, a socket or a
// block device is refused.
[[nodiscard]] bool writeAllBytes(const std::string& path, std::string_view bytes);
// writeAllBytes calls made so far on the calling thread, for tests and
// benchmarks that watch how writes spread over frames.
unsigned long writeCount();
// Removes what writeAllBytes leaves when its process dies mid-write:
// "<name>.tmp-<pid>-<n>" in `dir`, for each name `ours` accepts, when that
// process is gone. Logs each removal; gives how many were removed.
int removeStaleTemporaries(const std::string& dir, const std::function<bool(std::string_view name)>& ours);
// False when the file does not exist or cannot be removed.
bool removeFile(const std::string& path);
// Renames; replaces `to` when it is a file.
[[nodiscard]] bool moveFile(const std::string& from, const std::string& to);

// Hears of every stored file changed through these functions or announced with
// changed(): a browser keeps files in memory and must flush them to its store.
void setChangeObserver(std::function<void()> observer);
void changed();

}  // namespace rillmark::files
