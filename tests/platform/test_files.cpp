#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

#include "platform/files.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/resources.h"

namespace fs = std::filesystem;
using namespace rillmark;

namespace {

struct TempDir {
  fs::path path;
  TempDir() {
    static int n = 0;
    path = fs::temp_directory_path() /
           ("rillmark-files-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
    fs::create_directories(path);
  }
  ~TempDir() {
    std::error_code ec;
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path, ec);
  }
  std::string file(const std::string& name) const { return (path / name).string(); }
  std::set<std::string> names() const {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(path)) out.insert(e.path().filename().string());
    return out;
  }
};

void writeRaw(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string readRaw(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Sets or unsets an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace

TEST(FilesReadLines, SplitsAtEveryLineEndingAndDropsTheByteOrderMark) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"", {}},
      {"one", {"one"}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\n\nb", {"a", "", "b"}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},
      {"\xEF\xBB\xBFhead\r\ntail", {"head", "tail"}},
      {"\xEF\xBB\xBF", {}},
      {"x\xEF\xBB\xBF", {"x\xEF\xBB\xBF"}},  // only a leading mark is dropped
      {"caf\xC3\xA9\n", {"caf\xC3\xA9"}},
  };
  TempDir dir;
  for (const auto& c : cases) {
    writeRaw(dir.file("t.txt"), c.bytes);
    auto lines = files::readLines(dir.file("t.txt"));
    ASSERT_TRUE(lines) << c.bytes;
    EXPECT_EQ(*lines, c.lines) << c.bytes;
  }
}

TEST(FilesReadTextJoined, JoinsLinesSoABrokenNumberReadsAsOne) {
  TempDir dir;
  writeRaw(dir.file("doc.json"), "\xEF\xBB\xBF{\"score\": 12\r\n34,\r\n\"name\": \"a\"}\r\n");
  auto text = files::readTextJoined(dir.file("doc.json"));
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "{\"score\": 1234,\"name\": \"a\"}");
  auto doc = json::parse(*text);
  ASSERT_TRUE(doc);
  ASSERT_NE(doc->member("score"), nullptr);
  EXPECT_EQ(doc->member("score")->text(), "1234");
}

TEST(FilesReadAll, KeepsBytesAsStored) {
  TempDir dir;
  const std::string bytes("\xEF\xBB\xBF" "a\r\nb\0c\r", 10);
  writeRaw(dir.file("bin"), bytes);
  EXPECT_EQ(files::readAll(dir.file("bin")), bytes);
}

TEST(FilesRead, UnreadablePathsGiveNothingAndOneLogLine) {
  TempDir dir;
  fs::create_directory(dir.path / "folder");
  for (const std::string& path : {dir.file("missing.txt"), dir.file("folder")}) {
    log::LogCapture cap;
    EXPECT_FALSE(files::readAll(path)) << path;
    EXPECT_FALSE(files::readLines(path)) << path;
    EXPECT_FALSE(files::readTextJoined(path)) << path;
    ASSERT_EQ(cap.lines().size(), 3u) << path;
    EXPECT_TRUE(cap.contains(path));
  }
}

TEST(FilesWriteAllBytes, ReplacesContentAndLeavesNoTemporaryFiles) {
  TempDir dir;
  const std::string target = dir.file("save.dat");
  ASSERT_TRUE(files::writeAllBytes(target, "first version, longer"));
  ASSERT_TRUE(files::writeAllBytes(target, std::string("2\0nd", 4)));
  EXPECT_EQ(readRaw(target), std::string("2\0nd", 4));
  EXPECT_EQ(dir.names(), std::set<std::string>{"save.dat"});
}

TEST(FilesWriteAllBytes, FailureKeepsTheOldTargetAndCleansUp) {
  TempDir dir;
  // The temporary name beside this target is too long for the file system.
  const std::string longName = dir.file(std::string(250, 'n'));
  writeRaw(longName, "old");
  // Renaming a file over a folder fails after the temporary file is written.
  fs::create_directory(dir.path / "folder");
  writeRaw(dir.file("folder/inside"), "kept");
  const std::set<std::string> before = dir.names();

  for (const std::string& target :
       {longName, dir.file("folder"), dir.file("no-such-dir/x.dat")}) {
    log::LogCapture cap;
    EXPECT_FALSE(files::writeAllBytes(target, "new")) << target;
    ASSERT_EQ(cap.lines().size(), 1u) << target;
    EXPECT_TRUE(cap.contains(target));
    EXPECT_EQ(dir.names(), before) << target;
  }
  EXPECT_EQ(readRaw(longName), "old");
  EXPECT_EQ(readRaw(dir.file("folder/inside")), "kept");
}

TEST(FilesWriteAllBytes, LinksAreFollowedAndTheLinkKept) {
  TempDir dir;
  fs::create_directory(dir.path / "real");
  writeRaw(dir.file("real/save.dat"), "old");
  ::chmod(dir.file("real/save.dat").c_str(), 0600);
  fs::create_symlink("real/save.dat", dir.path / "hop");
  fs::create_symlink(dir.path / "hop", dir.path / "link");  // two hops, one absolute
  fs::create_symlink("real/later.dat", dir.path / "dangling");

  ASSERT_TRUE(files::writeAllBytes(dir.file("link"), "new"));
  EXPECT_TRUE(fs::is_symlink(dir.path / "link"));
  EXPECT_TRUE(fs::is_symlink(dir.path / "hop"));
  EXPECT_EQ(readRaw(dir.file("real/save.dat")), "new");
  EXPECT_EQ(fs::status(dir.path / "real/save.dat").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  ASSERT_TRUE(files::writeAllBytes(dir.file("dangling"), "made"));
  EXPECT_TRUE(fs::is_symlink(dir.path / "dangling"));
  EXPECT_EQ(readRaw(dir.file("real/later.dat")), "made");
  EXPECT_EQ(dir.names(), (std::set<std::string>{"real", "hop", "link", "dangling"}));
}

// What is not a regular file is never replaced by one: a folder, a socket or
// a link to a folder is refused, a pipe or a device is written through.
TEST(FilesWriteAllBytes, WhatIsNotARegularFileIsNeverReplaced) {
  TempDir dir;
  fs::create_directory(dir.path / "folder");
  fs::create_directory_symlink("folder", dir.path / "to-folder");
  ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
  fs::create_symlink("pipe", dir.path / "to-pipe");
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string sockPath = dir.file("sock");
  ASSERT_LT(sockPath.size(), sizeof addr.sun_path);
  std::strcpy(addr.sun_path, sockPath.c_str());
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // A private node with the numbers of the full device: writes fail with ENOSPC.
  const bool device = ::mknod(dir.file("full").c_str(), S_IFCHR | 0600, makedev(1, 7)) == 0;

  for (const char* name : {"folder", "to-folder", "sock", "pipe", "to-pipe", "full"}) {
    if (std::string(name) == "full" && !device) continue;
    struct stat before;
    ASSERT_EQ(::lstat(dir.file(name).c_str(), &before), 0);
    log::LogCapture cap;
    // No reader on the pipe: refused at once rather than waiting for one.
    EXPECT_FALSE(files::writeAllBytes(dir.file(name), "bytes")) << name;
    EXPECT_TRUE(cap.contains(dir.file(name))) << name;
    struct stat after;
    ASSERT_EQ(::lstat(dir.file(name).c_str(), &after), 0) << name;
    EXPECT_EQ(after.st_ino, before.st_ino) << name << " was replaced";
    EXPECT_EQ(after.st_mode, before.st_mode) << name;
  }
  ::close(sock);

  // With a reader, a pipe (here through a link) gets the bytes as they are.
  std::string heard;
  std::thread reader([&] { heard = readRaw(dir.file("pipe")); });
  for (int i = 0; i < 500 && !files::writeAllBytes(dir.file("to-pipe"), "through"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));  // until the reader has it open
  reader.join();
  EXPECT_EQ(heard, "through");
  EXPECT_TRUE(fs::is_fifo(dir.path / "pipe"));
  EXPECT_TRUE(fs::is_symlink(dir.path / "to-pipe"));
  EXPECT_TRUE(fs::is_empty(dir.path / "folder"));
}

TEST(FilesWriteAllBytes, UnwritableFolderKeepsTheOldFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
  TempDir dir;
  const std::string target = dir.file("save.dat");
  writeRaw(target, "old");
  fs::permissions(dir.path, fs::perms::owner_read | fs::perms::owner_exec);
  log::LogCapture cap;
  EXPECT_FALSE(files::writeAllBytes(target, "new"));
  EXPECT_TRUE(cap.contains(target));
  EXPECT_EQ(readRaw(target), "old");
}

// Another user's process cannot be signalled, but may well be alive and about
// to rename its temporary file into place: only a gone process's is removed.
TEST(FilesRemoveStaleTemporaries, KeepsThoseOfLiveProcessesOfOtherUsers) {
  const pid_t gone = ::fork();
  if (gone == 0) _exit(0);
  ::waitpid(gone, nullptr, 0);
  TempDir dir;
  ::chmod(dir.path.c_str(), 0777);
  // Process 1 always runs, and as root.
  const std::string other = "prefs.json.tmp-1-0", dead = "prefs.json.tmp-" + std::to_string(gone) + "-0";
  writeRaw(dir.file(other), "{");
  writeRaw(dir.file(dead), "{");
  auto clean = [&] { return files::removeStaleTemporaries(dir.path.string(), [](std::string_view) { return true; }); };
  if (::geteuid() != 0) {
    EXPECT_EQ(clean(), 1);
  } else {
    // Root may signal anyone: the check runs as nobody.
    const pid_t child = ::fork();
    if (child == 0) _exit(::setgid(65534) == 0 && ::setuid(65534) == 0 && clean() == 1 ? 0 : 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(dir.names(), std::set<std::string>{other});
}

TEST(FilesRemoveAndMove, ReportWhetherTheyHappened) {
  TempDir dir;
  writeRaw(dir.file("a"), "A");
  writeRaw(dir.file("b"), "B");
  log::LogCapture cap;
  EXPECT_TRUE(files::moveFile(dir.file("a"), dir.file("b")));
  EXPECT_FALSE(files::exists(dir.file("a")));
  EXPECT_EQ(readRaw(dir.file("b")), "A");
  EXPECT_TRUE(files::removeFile(dir.file("b")));
  EXPECT_FALSE(files::exists(dir.file("b")));
  EXPECT_TRUE(cap.lines().empty());

  EXPECT_FALSE(files::removeFile(dir.file("b")));
  EXPECT_TRUE(cap.lines().empty()) << "removing a missing file is not worth a log line";
  EXPECT_FALSE(files::moveFile(dir.file("a"), dir.file("c")));
  EXPECT_TRUE(cap.contains(dir.file("a")));
}

TEST(FilesPersistentDataPath, ResolvesInOrderAndCreatesTheFolder) {
  TempDir dir;
  const std::string root = dir.path.string();
  struct Case {
    std::optional<std::string> override, rillmark, xdg, home;
    std::string expected;
  };
  const Case cases[] = {
      {root + "/o/", root + "/r", root + "/x", root, root + "/o"},
      {std::nullopt, root + "/r/", root + "/x", root, root + "/r"},
      {std::nullopt, "", root + "/x", root, root + "/x/rillmark"},
      {std::nullopt, std::nullopt, "relative/xdg", root, root + "/.local/share/rillmark"},
      {std::nullopt, std::nullopt, std::nullopt, root + "/h/", root + "/h/.local/share/rillmark"},
  };
  for (const auto& c : cases) {
    ScopedEnv r("RILLMARK_DATA_DIR", c.rillmark);
    ScopedEnv x("XDG_DATA_HOME", c.xdg);
    ScopedEnv h("HOME", c.home);
    files::setPersistentDataPath(c.override.value_or(""));
    EXPECT_EQ(files::persistentDataPath(), c.expected);
    EXPECT_TRUE(fs::is_directory(c.expected)) << c.expected;
  }
  files::setPersistentDataPath("");
}

TEST(FilesPersistentDataPath, ARelativeFolderIsTakenFromTheStartFolderAndKeptAbsolute) {
  TempDir dir;
  const fs::path was = fs::current_path();
  fs::current_path(dir.path);
  const std::string root = fs::current_path().string();
  ScopedEnv x("XDG_DATA_HOME", std::nullopt);
  {
    ScopedEnv r("RILLMARK_DATA_DIR", "./env/data/");
    files::setPersistentDataPath("");
    EXPECT_EQ(files::persistentDataPath(), root + "/env/data");
    files::setPersistentDataPath("cli/../cli/data");
  }
  fs::current_path(was);  // a later change of folder does not move it
  EXPECT_EQ(files::persistentDataPath(), root + "/cli/data");
  files::setPersistentDataPath("");
}

TEST(FilesPersistentDataPath, FailureToCreateIsLoggedOnce) {
  TempDir dir;
  writeRaw(dir.file("plain"), "");
  const std::string blocked = dir.file("plain/data");
  files::setPersistentDataPath(blocked);
  log::LogCapture cap;
  EXPECT_EQ(files::persistentDataPath(), blocked);
  EXPECT_EQ(files::persistentDataPath(), blocked);
  files::setPersistentDataPath("");
  ASSERT_EQ(cap.lines().size(), 1u);
  EXPECT_TRUE(cap.contains(blocked));
}

TEST(Resources, RegisteredTablesStopAtTheEndMarker) {
  static const resources::Entry table[] = {
      {"test-res/b", "B text"},
      {"test-res/a", std::string_view("A\0text", 6)},
      {"test-res-other", "other"},
      {nullptr, {}},
      {"test-res/after-end", "never"},
  };
  static const resources::Registration reg(table);
  EXPECT_EQ(resources::load("test-res/a"), std::string_view("A\0text", 6));
  EXPECT_EQ(resources::load("test-res/b"), "B text");
  EXPECT_FALSE(resources::load("test-res/after-end"));
  EXPECT_FALSE(resources::load("test-res/"));
  EXPECT_EQ(resources::keys("test-res/"), (std::vector<std::string>{"test-res/a", "test-res/b"}));
  EXPECT_EQ(resources::keys("test-res").size(), 3u);
}

TEST(Resources, AddedTextsWinAndEarlierViewsStayValid) {
  static const resources::Entry table[] = {{"test-add/shipped", "built in"}, {nullptr, {}}};
  static const resources::Registration reg(table);
  // Registration order must not matter: a table registered later still loses.
  resources::add("test-add/early", "added first");
  static const resources::Entry late[] = {{"test-add/early", "built in"}, {nullptr, {}}};
  static const resources::Registration lateReg(late);
  EXPECT_EQ(resources::load("test-add/early"), "added first");

  resources::add("test-add/shipped", "replacement");
  std::optional<std::string_view> first = resources::load("test-add/shipped");
  EXPECT_EQ(first, "replacement");

  resources::add("test-add/shipped", "second replacement");
  EXPECT_EQ(resources::load("test-add/shipped"), "second replacement");
  EXPECT_EQ(*first, "replacement");

  resources::add("test-add/new", "");
  EXPECT_EQ(resources::load("test-add/new"), "");
  EXPECT_EQ(resources::keys("test-add/"),
            (std::vector<std::string>{"test-add/early", "test-add/new", "test-add/shipped"}));
}

// Log lines carry outside text: one line stays one bounded line.
TEST(Log, LinesAreCutOnACharacterAndShowControlsAsMarks) {
  log::LogCapture cap;
  log::write("version 1\nforged line\r\x01\tend");
  std::string longLine = "x";
  for (int i = 0; i < 2000; ++i) longLine += "\xC3\xA9";  // two bytes each
  log::write(longLine);
  ASSERT_EQ(cap.lines().size(), 2u);
  EXPECT_EQ(cap.lines()[0], "version 1?forged line??\tend");
  const std::string& cut = cap.lines()[1];
  EXPECT_LE(cut.size(), log::kMaxLine + 40);
  EXPECT_NE(cut.find("(4001 bytes)"), std::string::npos) << cut;
  const std::string kept = cut.substr(0, cut.find("..."));
  EXPECT_GT(kept.size(), log::kMaxLine - 2);
  EXPECT_TRUE(json::parse(json::jsonQuote(kept))) << "a character was split";
}
