#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "platform/json.h"
#include "platform/log.h"
#include "platform/prefs.h"

namespace fs = std::filesystem;
using rillmark::Prefs;
using rillmark::log::LogCapture;

namespace {

std::string readRaw(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeRaw(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int n = 0;
    dir_ = fs::temp_directory_path() /
           ("rillmark-prefs-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
    fs::create_directories(dir_);
    Prefs::close();
  }
  void TearDown() override {
    Prefs::close();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string file(const std::string& name) const { return (dir_ / name).string(); }
  // The store's files, less the lock file that saves hold beside it.
  std::map<std::string, std::string> contents() const {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().extension() != ".lock") out[e.path().filename().string()] = readRaw(e.path().string());
    return out;
  }

  fs::path dir_;
};

const std::map<std::string, int> kInts = {
    {"zero", 0}, {"min", INT_MIN}, {"max", INT_MAX}, {"neg", -1}, {"with \"quotes\"", 42}};

const std::map<std::string, std::string> kStrings = {
    {"empty", ""},
    {"quotes", "say \"hi\" \\ back\\slash \\u0041"},
    {"control", std::string("\x01\x1f\x7f\n\r\t\b\f", 8)},
    {"nul", std::string("a\0b", 3)},
    {"utf8", "caf\xC3\xA9 \xF0\x9F\x8C\x8A \xE2\x80\xA8"},
    {"not utf8", "\xFF\xFE\xC3"},
    {"looks like json", R"({"i": 1})"},
    {"k\xC3\xA9y\n\"", "unusual key"},
};

}  // namespace

TEST_F(PrefsTest, ValuesSurviveCloseAndReopen) {
  Prefs::open(file("prefs.json"));
  for (const auto& [k, v] : kInts) Prefs::setInt(k, v);
  for (const auto& [k, v] : kStrings) Prefs::setString(k, v);
  ASSERT_TRUE(Prefs::save());
  Prefs::close();
  EXPECT_FALSE(Prefs::hasKey("zero"));

  auto doc = rillmark::json::parse(readRaw(file("prefs.json")));
  ASSERT_TRUE(doc && doc->isObject()) << readRaw(file("prefs.json"));

  Prefs::open(file("prefs.json"));
  EXPECT_EQ(Prefs::path(), file("prefs.json"));
  for (const auto& [k, v] : kInts) EXPECT_EQ(Prefs::getInt(k, 7), v) << k;
  for (const auto& [k, v] : kStrings) EXPECT_EQ(Prefs::getString(k, "absent"), v) << k;
  EXPECT_FALSE(Prefs::hasUnsavedChanges());
}

TEST_F(PrefsTest, MissingKeysGiveEachReadersAbsentValue) {
  auto check = [](const char* when) {
    EXPECT_EQ(Prefs::getInt("missing", 7), 7) << when;
    EXPECT_EQ(Prefs::getInt("missing", -3), -3) << when;
    EXPECT_EQ(Prefs::getString("missing", "fallback"), "fallback") << when;
    EXPECT_EQ(Prefs::getString("missing", ""), "") << when;
    EXPECT_FALSE(Prefs::hasKey("missing")) << when;
  };
  check("before open");
  Prefs::open(file("absent.json"));
  check("on a new store");
  Prefs::setInt("missing", 1);
  Prefs::deleteKey("missing");
  check("after delete");
}

TEST_F(PrefsTest, ReadingTheOtherTypeGivesTheAbsentValue) {
  Prefs::open(file("prefs.json"));
  Prefs::setString("number-like", "12");
  Prefs::setInt("changes", 5);
  Prefs::setString("changes", "now text");
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(Prefs::getInt("number-like", -1), -1);
    EXPECT_EQ(Prefs::getString("number-like", "x"), "12");
    EXPECT_EQ(Prefs::getInt("changes", -1), -1);
    EXPECT_EQ(Prefs::getString("changes", "x"), "now text");
    Prefs::close();
    Prefs::open(file("prefs.json"));
  }
  Prefs::setInt("changes", 9);
  EXPECT_EQ(Prefs::getString("changes", "x"), "x");
  EXPECT_EQ(Prefs::getInt("changes", -1), 9);
}

TEST_F(PrefsTest, CloseWritesUnsavedChanges) {
  Prefs::open(file("prefs.json"));
  Prefs::setInt("level", 3);
  Prefs::setString("name", "Ann");
  ASSERT_TRUE(Prefs::save());
  ASSERT_TRUE(Prefs::flush());
  EXPECT_FALSE(Prefs::hasUnsavedChanges());
  Prefs::setInt("level", 4);
  Prefs::deleteKey("name");
  EXPECT_TRUE(Prefs::hasUnsavedChanges());
  Prefs::close();

  Prefs::open(file("prefs.json"));
  EXPECT_EQ(Prefs::getInt("level", 0), 4);
  EXPECT_FALSE(Prefs::hasKey("name"));
  Prefs::deleteAll();
  EXPECT_TRUE(Prefs::hasUnsavedChanges());
  Prefs::close();
  Prefs::open(file("prefs.json"));
  EXPECT_FALSE(Prefs::hasKey("level"));
}

TEST_F(PrefsTest, DamagedStoreIsMovedAsideNeverOverwritten) {
  const std::string path = file("prefs.json");
  const std::string damaged[] = {
      "{not json",
      "",
      "[1, 2]",
      R"({"a": 5})",
      R"({"a": {"i": 1.5}})",
      R"({"a": {"i": 2147483648}})",
      R"({"a": {"s": 1}})",
      R"({"a": {"i": 1, "s": "x"}})",
      R"({"a": {"b": "f"}})",
      R"({"ok": {"i": 1}, "bad": {}})",
  };
  std::multiset<std::string> expectedAside;
  for (const std::string& bytes : damaged) {
    writeRaw(path, bytes);
    LogCapture cap;
    Prefs::open(path);
    EXPECT_FALSE(Prefs::hasKey("a")) << bytes;
    EXPECT_FALSE(Prefs::hasKey("ok")) << bytes;
    EXPECT_FALSE(fs::exists(path)) << bytes;
    ASSERT_EQ(cap.lines().size(), 1u) << bytes;
    EXPECT_TRUE(cap.contains(path)) << cap.lines()[0];
    EXPECT_TRUE(cap.contains(path + ".damaged-")) << cap.lines()[0];
    expectedAside.insert(bytes);

    Prefs::setInt("fresh", 1);
    ASSERT_TRUE(Prefs::save()) << bytes;
    Prefs::close();
  }

  // Every damaged version is still there, byte for byte, under its own name.
  std::multiset<std::string> aside;
  for (const auto& [name, bytes] : contents())
    if (name.rfind("prefs.json.damaged-", 0) == 0) aside.insert(bytes);
  EXPECT_EQ(aside, expectedAside);
  Prefs::open(path);
  EXPECT_EQ(Prefs::getInt("fresh", 0), 1);
}

TEST_F(PrefsTest, UnreadableStoreIsNotSavedOver) {
  fs::create_directory(file("prefs.json"));
  writeRaw(file("prefs.json/keep"), "kept");
  LogCapture cap;
  Prefs::open(file("prefs.json"));
  Prefs::setInt("a", 1);
  EXPECT_FALSE(Prefs::save());
  EXPECT_EQ(Prefs::getInt("a", 0), 1);
  EXPECT_EQ(readRaw(file("prefs.json/keep")), "kept");
  EXPECT_TRUE(cap.contains(file("prefs.json")));
  Prefs::close();
}

TEST_F(PrefsTest, ADamagedStoreThatCannotBeMovedAsideIsNotSavedOver) {
  // "<name>.damaged-<time>" is longer than a file name may be, while the
  // temporary name of a save would still fit.
  const std::string path = file(std::string(238, 'd'));
  writeRaw(path, "{damaged");
  LogCapture cap;
  Prefs::open(path);
  EXPECT_TRUE(cap.contains("could not be moved aside"));
  Prefs::setInt("coins", 700);
  EXPECT_FALSE(Prefs::save());
  EXPECT_EQ(Prefs::getInt("coins", 0), 700);
  Prefs::retryFailedSave();
  Prefs::close();
  EXPECT_EQ(readRaw(path), "{damaged");
  EXPECT_EQ(contents().size(), 1u);
}

// A kill -9 at any moment, even with writes waiting on the store's thread,
// leaves a whole store: the old one or a newer one, never a mixture.
TEST_F(PrefsTest, AKillDuringSavesLeavesAWholeStore) {
  const std::string path = file("prefs.json");
  const std::string padding(4000, 'x');
  int last = -1;
  for (int round = 0; round < 12; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      Prefs::open(path);
      for (int i = Prefs::getInt("count", 0) + 1;; ++i) {
        Prefs::setInt("count", i);
        Prefs::setString("padding", padding + std::to_string(i));
        Prefs::save();
      }
    }
    ::usleep(useconds_t(2000 + round * 3000));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    Prefs::open(path);
    const int count = Prefs::getInt("count", 0);
    EXPECT_EQ(Prefs::getString("padding", ""), count ? padding + std::to_string(count) : "") << round;
    EXPECT_GE(count, last) << "the file went back";
    last = count;
    for (const auto& [name, bytes] : contents()) EXPECT_EQ(name.find("damaged"), std::string::npos) << name;
    Prefs::close();
  }
  EXPECT_GT(last, 0) << "no save ever arrived";
}

TEST_F(PrefsTest, SaveIsAtomicAndFailureKeepsValuesInMemory) {
  Prefs::open(file("prefs.json"));
  for (int i = 0; i < 5; ++i) {
    Prefs::setInt("count", i);
    ASSERT_TRUE(Prefs::save());
  }
  ASSERT_TRUE(Prefs::flush());
  EXPECT_EQ(contents().size(), 1u) << "no temporary files left behind";

  // The temporary file beside this name is too long to create, so the write
  // fails after the store was read.
  const std::string longPath = file(std::string(250, 'p'));
  const std::string old = R"({"v": {"i": 1}})";
  writeRaw(longPath, old);
  Prefs::open(longPath);
  Prefs::setInt("v", 2);
  LogCapture cap;
  EXPECT_TRUE(Prefs::save()) << "the write is on its way";
  EXPECT_FALSE(Prefs::flush());
  EXPECT_TRUE(cap.contains(longPath));
  EXPECT_EQ(readRaw(longPath), old);
  EXPECT_EQ(Prefs::getInt("v", 0), 2);
  EXPECT_TRUE(Prefs::hasUnsavedChanges());
  EXPECT_EQ(contents().size(), 2u);
  Prefs::close();
}

TEST_F(PrefsTest, SaveSucceedsOnceItsFolderExists) {
  const std::string path = file("later/prefs.json");
  Prefs::open(path);
  Prefs::setString("name", "Bo");
  {
    LogCapture cap;
    Prefs::save();
    EXPECT_FALSE(Prefs::flush());
    EXPECT_TRUE(cap.contains(path));
  }
  EXPECT_EQ(Prefs::getString("name", ""), "Bo");
  fs::create_directory(file("later"));
  // Nothing asks again: the next frame's retry writes it.
  Prefs::retryFailedSave();
  EXPECT_TRUE(Prefs::flush());
  EXPECT_FALSE(Prefs::hasUnsavedChanges());
  auto doc = rillmark::json::parse(readRaw(path));
  ASSERT_TRUE(doc);
  EXPECT_TRUE(doc->member("name"));
}

TEST_F(PrefsTest, BeforeOpenValuesStayInMemory) {
  Prefs::setInt("volume", 80);
  EXPECT_EQ(Prefs::getInt("volume", 0), 80);
  LogCapture cap;
  EXPECT_FALSE(Prefs::save());
  EXPECT_EQ(cap.lines().size(), 1u);
  EXPECT_TRUE(contents().empty());
}

TEST_F(PrefsTest, SavingUnchangedValuesWritesNothing) {
  Prefs::open(file("prefs.json"));
  Prefs::setInt("SoundState", 1);
  ASSERT_TRUE(Prefs::save() && Prefs::flush());
  // A marker in place of the file shows whether the next saves touch it.
  writeRaw(file("prefs.json"), "marker");
  Prefs::setInt("SoundState", 1);
  EXPECT_TRUE(Prefs::save());
  EXPECT_EQ(readRaw(file("prefs.json")), "marker");
  Prefs::setInt("SoundState", 0);
  EXPECT_TRUE(Prefs::save() && Prefs::flush());
  EXPECT_NE(readRaw(file("prefs.json")), "marker");
  Prefs::close();
}

// Two browser tabs of the game share one store: before each save the page
// takes in what the other saved meanwhile, key by key.
TEST_F(PrefsTest, RefreshMergesWhatAnotherProcessSavedKeyByKey) {
  const std::string path = file("prefs.json");
  writeRaw(path, R"({"coins": {"i": 0}, "level1_1": {"i": 0}, "SoundState": {"i": 1}, "old": {"i": 3}})");
  Prefs::open(path);
  // The other window completes a level and drops a key; this one flips a setting.
  writeRaw(path, R"({"coins": {"i": 900}, "level1_1": {"i": 1}, "Levels": {"i": 1}, "SoundState": {"i": 1}})");
  Prefs::setInt("SoundState", 0);
  Prefs::refresh();
  ASSERT_TRUE(Prefs::save());
  Prefs::close();
  Prefs::open(path);
  EXPECT_EQ(Prefs::getInt("coins"), 900);
  EXPECT_EQ(Prefs::getInt("level1_1"), 1);
  EXPECT_EQ(Prefs::getInt("Levels"), 1);
  EXPECT_EQ(Prefs::getInt("SoundState", 1), 0);
  EXPECT_FALSE(Prefs::hasKey("old"));

  // Both changed the same key: the saver's value stands; a key deleted here stays deleted.
  writeRaw(path, R"({"coins": {"i": 5}, "level1_1": {"i": 1}, "Levels": {"i": 2}, "SoundState": {"i": 0}})");
  Prefs::setInt("coins", 7);
  Prefs::deleteKey("Levels");
  Prefs::refresh();
  ASSERT_TRUE(Prefs::save());
  ASSERT_TRUE(Prefs::flush());
  const auto stored = rillmark::json::parse(readRaw(path));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->memberNames(), (std::vector<std::string>{"SoundState", "coins", "level1_1"}));
  EXPECT_EQ(Prefs::getInt("coins"), 7);
}

// Two windows of the game on one data folder: each save merges its own
// changes into what the other saved, so no key is lost, whichever saves last.
TEST_F(PrefsTest, TwoProcessesSavingOneStoreKeepEveryKey) {
  const std::string path = file("prefs.json");
  writeRaw(path, R"({"coins": {"i": 0}, "SoundState": {"i": 1}, "old": {"i": 3}})");
  // The first window opens the store, then the second completes a level and
  // saves, then the first flips a setting and saves.
  int opened[2], saved[2];
  ASSERT_EQ(::pipe(opened), 0);
  ASSERT_EQ(::pipe(saved), 0);
  char byte = 0;
  const pid_t first = ::fork();
  ASSERT_GE(first, 0);
  if (first == 0) {
    Prefs::open(path);
    if (::write(opened[1], &byte, 1) != 1 || ::read(saved[0], &byte, 1) != 1) ::_exit(2);
    Prefs::setInt("SoundState", 0);
    Prefs::save();
    ::_exit(Prefs::flush() ? 0 : 1);
  }
  const pid_t second = ::fork();
  ASSERT_GE(second, 0);
  if (second == 0) {
    if (::read(opened[0], &byte, 1) != 1) ::_exit(2);
    Prefs::open(path);
    Prefs::setInt("coins", 900);
    Prefs::setInt("level1_1", 1);
    Prefs::setInt("Levels", 1);
    Prefs::deleteKey("old");
    Prefs::save();
    const bool ok = Prefs::flush();
    ::_exit(ok && ::write(saved[1], &byte, 1) == 1 ? 0 : 1);
  }
  int status = -1;
  for (pid_t p : {second, first}) {
    ::waitpid(p, &status, 0);
    EXPECT_EQ(status, 0);
  }
  for (int fd : {opened[0], opened[1], saved[0], saved[1]}) ::close(fd);
  auto stored = rillmark::json::parse(readRaw(path));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->memberNames(), (std::vector<std::string>{"Levels", "SoundState", "coins", "level1_1"}));
  Prefs::open(path);
  EXPECT_EQ(Prefs::getInt("coins"), 900);
  EXPECT_EQ(Prefs::getInt("SoundState", 1), 0);
  Prefs::close();

  // Both saving as fast as they can, each its own keys: the read, the merge and
  // the replacement of one must never interleave with the other's.
  pid_t savers[2];
  for (int k = 0; k < 2; ++k) {
    savers[k] = ::fork();
    ASSERT_GE(savers[k], 0);
    if (savers[k] == 0) {
      Prefs::open(path);
      for (int i = 1; i <= 300; ++i) {
        Prefs::setInt("count" + std::to_string(k), i);
        Prefs::save();
        if (i % 10 == 0) Prefs::flush();  // some writes one by one, some folded
      }
      ::_exit(Prefs::flush() ? 0 : 1);
    }
  }
  for (pid_t p : savers) {
    ::waitpid(p, &status, 0);
    EXPECT_EQ(status, 0);
  }
  Prefs::open(path);
  EXPECT_EQ(Prefs::getInt("count0"), 300);
  EXPECT_EQ(Prefs::getInt("count1"), 300);
  EXPECT_EQ(Prefs::getInt("coins"), 900);
}

TEST_F(PrefsTest, RefreshTakesInOtherSavesAndKeepsUnsavedChanges) {
  const std::string path = file("prefs.json");
  Prefs::open(path);
  Prefs::setInt("coins", 100);
  ASSERT_TRUE(Prefs::save());
  ASSERT_TRUE(Prefs::flush());
  Prefs::setString("name", "mine");  // not saved yet
  writeRaw(path, R"({"coins": {"i": 300}, "tutorial": {"i": 1}, "name": {"s": "theirs"}})");
  Prefs::refresh();
  EXPECT_EQ(Prefs::getInt("coins"), 300);
  EXPECT_EQ(Prefs::getInt("tutorial"), 1);
  EXPECT_EQ(Prefs::getString("name"), "mine");
  EXPECT_TRUE(Prefs::hasUnsavedChanges());
  // A damaged file is not taken in.
  writeRaw(path, R"({"coins": {"i": )");
  Prefs::refresh();
  EXPECT_EQ(Prefs::getInt("coins"), 300);
}
