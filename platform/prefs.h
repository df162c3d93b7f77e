#pragma once
// The process-wide preference store: 32-bit ints and strings by key, kept in
// memory and written to one file on save(). Main thread only.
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

  // Writes the store atomically when a value changed since the last write;
  // false (and a log line) on failure, with the values still in memory. What
  // another process saved meanwhile is merged in first (see refresh()).
  static bool save();
  // Takes in what the file holds now, key by key: a key this process changed
  // since it last read or wrote the file keeps its value, every other key takes
  // the file's. Nothing is written.
  static void refresh();
  static bool hasUnsavedChanges();
};

}  // namespace rillmark
