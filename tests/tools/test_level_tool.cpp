// rillmark-levels as its commands see it: documents in, JSON and exit codes out.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "level_fixture.h"
#include "platform/json.h"
#include "tools/levels/tool.h"

using namespace rillmark;
using namespace rillmark::levels;
using namespace rillmark::testing;

namespace {

struct Outcome {
  int code;
  std::string out, err;
};

Outcome tool(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int code = run(args, out, err);
  return {code, out.str(), err.str()};
}

// One folder for the whole test process, removed when it ends.
const std::filesystem::path& scratchDir() {
  static const struct Folder {
    std::filesystem::path path = std::filesystem::temp_directory_path() / ("rillmark-tools-" + std::to_string(getpid()));
    Folder() { std::filesystem::create_directories(path); }
    ~Folder() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  } folder;
  return folder.path;
}

std::string scratch(const std::string& name, const std::string& text) {
  const auto path = (scratchDir() / name).string();
  std::ofstream(path) << text;
  return path;
}

// Down from a source: a red pump, a red purifier turned away, a door that
// shares its water with a door above a sprout.
std::map<int, Cell> pipeline(int purifierRotation) {
  return {{2, source(3)},
          {7, pump(Straight, 0, 2)},
          {12, purifier(Straight, purifierRotation, 2)},
          {17, pipe(DoorStraight, 0)},
          {24, pipe(Door, 3)},
          {29, sprout(0)}};
}

const json::Value& cellOf(const json::Value& doc, int i) { return *doc.member("cells")->at(size_t(i)); }
bool flag(const json::Value& c, const char* m) { return c.member(m)->text() == "true"; }
std::vector<std::string> list(const json::Value& c, const char* m) {
  std::vector<std::string> out;
  for (size_t k = 0; k < c.member(m)->size(); ++k) out.emplace_back(c.member(m)->at(k)->text());
  return out;
}

TEST(LevelTool, EvalShowsTheBoardBeforeAndAfterCountedTaps) {
  const std::string file = scratch("pipeline.json", levelText(pipeline(1)));
  Outcome before = tool({"eval", file});
  ASSERT_EQ(before.code, kExitOk) << before.err;
  auto b = json::parse(before.out);
  ASSERT_TRUE(b);
  EXPECT_FALSE(flag(*b, "finished"));
  EXPECT_TRUE(flag(cellOf(*b, 7), "wet"));
  EXPECT_FALSE(flag(cellOf(*b, 12), "wet"));
  EXPECT_EQ(list(cellOf(*b, 12), "openings"), (std::vector<std::string>{"1", "4"}));
  EXPECT_FALSE(flag(cellOf(*b, 24), "fan"));
  EXPECT_TRUE(flag(cellOf(*b, 31), "hidden"));

  // Two taps bring the purifier from edges 1-4 round to 3-0 (each tap moves an opening one edge on).
  Outcome after = tool({"eval", file, "--tap", "12", "--tap", "12"});
  ASSERT_EQ(after.code, kExitOk) << after.err;
  auto a = json::parse(after.out);
  ASSERT_TRUE(a);
  EXPECT_TRUE(flag(*a, "finished"));
  const json::Value& purifierCell = cellOf(*a, 12);
  EXPECT_EQ(list(purifierCell, "openings"), (std::vector<std::string>{"3", "0"}));
  EXPECT_TRUE(flag(purifierCell, "purifier"));
  // Dirty water shows only in the arm it came in by (the second opening, toward the pump).
  EXPECT_EQ(list(purifierCell, "marks"), (std::vector<std::string>{"false", "true"}));
  EXPECT_EQ(list(cellOf(*a, 7), "marks"), (std::vector<std::string>{"false", "true"}));
  EXPECT_EQ(cellOf(*a, 7).member("polutionID")->text(), "2");
  for (int door : {17, 24}) {
    EXPECT_TRUE(flag(cellOf(*a, door), "wet")) << door;
    EXPECT_TRUE(flag(cellOf(*a, door), "fan")) << door;
    EXPECT_EQ(cellOf(*a, door).member("kind")->text(), "14");
  }
  const json::Value& end = cellOf(*a, 29);
  EXPECT_TRUE(flag(end, "end"));
  EXPECT_TRUE(flag(end, "wet"));
  EXPECT_EQ(end.member("polutionID")->text(), "0");  // cleaned before the doors
}

TEST(LevelTool, SolveProvesALevelOrSaysWhatIsWrong) {
  auto withTurn = [](int turn) { return levelText(pipeline(1), turn); };
  std::map<int, Cell> away = pipeline(1);
  away[2] = source(0);  // pointing off the board
  const struct {
    const char* name;
    std::string text;
    int code;
    const char* solvable;
    const char* taps;
    const char* problem;
  } cases[] = {
      {"scrambled", levelText(pipeline(1)), kExitOk, "true", "2", ""},
      {"already solved", levelText(pipeline(0)), kExitLevel, "true", "0", "finished in its starting"},
      {"limit below taps", withTurn(1), kExitLevel, "true", "2", "move limit 1"},
      {"limit at taps", withTurn(2), kExitOk, "true", "2", ""},
      {"no way", levelText(away), kExitLevel, "false", "null", "no orientations"},
  };
  for (const auto& c : cases) {
    Outcome r = tool({"solve", scratch("solve.json", c.text)});
    EXPECT_EQ(r.code, c.code) << c.name << "\n" << r.err;
    auto doc = json::parse(r.out);
    ASSERT_TRUE(doc) << c.name << ": " << r.out;
    EXPECT_EQ(doc->member("solvable")->text(), c.solvable) << c.name;
    EXPECT_EQ(doc->member("taps")->raw(), c.taps) << c.name;
    if (*c.problem) {
      EXPECT_NE(r.err.find(c.problem), std::string::npos) << c.name << "\n" << r.err;
    } else {
      EXPECT_EQ(doc->member("problems")->size(), 0u) << c.name << "\n" << r.err;
    }
  }
  Outcome scrambled = tool({"solve", scratch("solve.json", levelText(pipeline(1)))});
  auto doc = json::parse(scrambled.out);
  ASSERT_TRUE(doc);
  const json::Value* solution = doc->member("solution");
  ASSERT_EQ(solution->size(), 1u);
  EXPECT_EQ(solution->at(0)->member("cell")->text(), "12");
  EXPECT_EQ(solution->at(0)->member("taps")->text(), "2");
}

TEST(LevelTool, BadInputGetsAMessageAndANonZeroExit) {
  const std::string good = scratch("good.json", levelText(pipeline(1)));
  const std::string notJson = scratch("broken.json", "{\"soilList\": [");
  std::string missing = levelText(pipeline(1));
  missing.replace(missing.find("\"rotation\": 0"), 13, "\"rotate\": 0");  // cell 0 loses its rotation
  const std::string unbuildable = scratch("missing.json", missing);
  const struct {
    std::vector<std::string> args;
    int code;
    const char* says;
  } cases[] = {
      {{}, kExitUsage, "usage"},
      {{"frobnicate"}, kExitUsage, "unknown command"},
      {{"solve"}, kExitUsage, "name a LEVEL"},
      {{"solve", "0"}, kExitUsage, "out of range"},
      {{"solve", "31"}, kExitUsage, "out of range"},
      {{"solve", "99999999999"}, kExitUsage, "out of range"},
      {{"solve", "/no/such/level"}, kExitUsage, "no such level file"},
      {{"solve", notJson}, kExitUsage, "not valid JSON"},
      {{"eval", good, "--tap"}, kExitUsage, "cell number"},
      {{"eval", good, "--tap", "35"}, kExitUsage, "cell number"},
      {{"eval", good, "--tap", "twelve"}, kExitUsage, "cell number"},
      {{"eval", good, "--tap", "31"}, kExitUsage, "holds no tile"},
      {{"eval", notJson}, kExitUsage, "not valid JSON"},
      {{"validate"}, kExitUsage, "at least one"},
      {{"validate", unbuildable}, kExitLevel, "cell 0: \"rotation\" is missing"},
      {{"render", good}, kExitUsage, "usage"},
      {{"render", good, "out.png", "--shiny"}, kExitUsage, "unknown option"},
      {{"report", "a.png", "b.png"}, kExitUsage, "usage"},
      {{"generate", "--seed", "1", "--difficulty", "0"}, kExitUsage, "must be 1 to 10"},
      {{"generate", "--seed", "1", "--difficulty", "11"}, kExitUsage, "must be 1 to 10"},
      {{"batch", "--from", "1", "--count", "1", "--difficulty", "-1"}, kExitUsage, "must be 1 to 10"},
      {{"generate", "--seed", "1", "--difficulty", "9", "--growth", "1"}, kExitUsage, "difficulty 10 only"},
      {{"generate", "--seed", "1", "--difficulty", "10", "--growth", "4"}, kExitUsage, "'--growth'"},
      {{"figures", "--seeds", "0"}, kExitUsage, "'--seeds'"},
      {{"sheet"}, kExitUsage, "usage"},
      {{"generate", "--daily", "2027-02-29"}, kExitUsage, "no such date: 2027-02-29"},
      {{"generate", "--daily", "0000-12-31"}, kExitUsage, "no such date: 0000-12-31"},
      {{"generate", "--daily", "-999-01-01"}, kExitUsage, "no such date: -999-01-01"},
      {{"generate", "--endless", "3", "--run", "4294967296"}, kExitUsage, "'--run'"},  // runs are 32-bit
  };
  for (const auto& c : cases) {
    Outcome r = tool(c.args);
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    EXPECT_EQ(r.code, c.code) << shown << "\n" << r.out << r.err;
    EXPECT_NE((r.out + r.err).find(c.says), std::string::npos) << shown << "\n" << r.out << r.err;
  }
}

TEST(LevelTool, RenderWritesThePlayScreenAsAPicture) {
  const std::string good = scratch("render.json", levelText(pipeline(1)));
  const std::string png = scratch("render.png", "");
  std::filesystem::remove(png);
  Outcome r = tool({"render", good, png, "--solved"});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  std::ifstream in(png, std::ios::binary);
  char sig[8] = {};
  in.read(sig, 8);
  EXPECT_EQ(std::string(sig + 1, 3), "PNG");
}

}  // namespace
