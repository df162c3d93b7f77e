#pragma once
// The process-wide preference store: 32-bit ints and strings by key, kept in
// memory and written to one file on save(). Main thread only (the file is
// written on a thread of the store's own).
//
// Until open() is called (and after close()) values live in memory only.
// A file that cannot be understood is moved aside, never overwritten.
// Values may hold any bytes; keys must be valid UTF-8 (others are ignored).
#include <string>
#include <string_view>

namespace rillmark {

class Prefs {
 public:
  Prefs() = delete;

  // Closes any open store, then loads filePath (an absent file starts empty).
  static void open(std::string filePath);
  // Saves unsaved changes, then forgets every value and the file.
  static void close();
  static std::string path();

  // Each key holds one type, set by its last write; reading it as the other
  // type gives `absent`.
  static int getInt(std::string_view key, int absent = 0);
  static void setInt(std::string_view key, int value);
  static std::string getString(std::string_view key, std::string absent = {});
  static void setString(std::string_view key, std::string value);
  static bool hasKey(std::string_view key);
  static void deleteKey(std::string_view key);
  static void deleteAll();

  // Starts writing the whole store, atomically and off this thread, when a
  // value changed since the last write; false (and a log line) when no file
  // may be written. A write that fails is logged, and the values stay in
  // memory: retryFailedSave() and close() try again.
  static bool save();
  // Waits for the writes asked for; true when the file holds every value.
  static bool flush();
  // Takes in what the file holds now, key by key: a key this process changed
  // since it last read or wrote the file keeps its value, every other key takes
  // the file's. Nothing is written. The browser's save does this first, since
  // another tab may have saved meanwhile; the desktop's saves do not wait to.
  static void refresh();
  // Once a frame: after a failed write, tries again at the next call, then at
  // growing intervals (1 s up to 30 s) while it keeps failing.
  static void retryFailedSave();
  // A value changed since the last save() (or its write failed).
  static bool hasUnsavedChanges();
};

}  // namespace rillmark
