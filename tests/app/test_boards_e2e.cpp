// The built game against a running rillmark-server: a finished daily offers
// the day's board, a refused name says why in the entry, a taken one sends the
// play and shows the player's rank among the day's top ten.
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/json.h"
#include "tests/app/game_run.h"
#include "tests/server_process.h"

namespace fs = std::filesystem;
using namespace rillmark;
using namespace rillmark::testing;

namespace {

struct Folder : GameAndServerFolder {
  Folder() : GameAndServerFolder("rillmark-boards-e2e") {}
};

std::string text(const json::Value* v) { return v && v->isString() ? std::string(v->text()) : "(none)"; }

// A real play by another player of the level `what` names (its date, or its
// run and depth) sent to `route`: the solution's taps, `gapMs` apart, after
// `detours` turns that are taken back.
void seedPlay(httplib::Client& c, const std::string& name, const std::string& route, const std::string& what,
              const json::Value& solution, int gapMs, int detours) {
  auto reg = c.Post("/v1/players", "{\"name\":" + json::jsonQuote(name) + "}", "application/json");
  ASSERT_TRUE(reg && reg->status == 201) << name;
  const std::string token(json::parse(reg->body)->member("token")->text());
  std::string log;
  int ms = 0, taps = 0;
  auto tap = [&](int cell, int dir) {
    log += (taps++ ? ",[" : "[") + std::to_string(cell) + "," + std::to_string(dir) + "," + std::to_string(ms) + "]";
    ms += gapMs;
  };
  const int first = *json::parseInt32(solution.at(0)->member("cell")->text());
  for (int d = 0; d < detours; ++d) {
    tap(first, 1);
    tap(first, -1);
  }
  for (size_t i = 0; i < solution.size(); ++i)
    for (int t = *json::parseInt32(solution.at(i)->member("taps")->text()); t > 0; --t)
      tap(*json::parseInt32(solution.at(i)->member("cell")->text()), 1);
  const std::string body = "{" + what + ",\"taps\":" + std::to_string(taps) + ",\"time\":" + std::to_string(ms + 1000) +
                           ",\"log\":[" + log + "],\"quick\":false}";
  auto sent = c.Post(route, {{"Authorization", "Bearer " + token}}, body, "application/json");
  ASSERT_TRUE(sent && sent->status == 200) << name << ": " << (sent ? sent->body : "no answer");
}

// The day's level, its solution and the script lines that tap it.
struct Daily {
  std::string day = recentMonday();
  std::string taps;
  std::optional<json::Value> solved;
  explicit Daily(const fs::path& root) {
    const fs::path level = root / "level.json", solve = root / "solve.json";
    EXPECT_EQ(std::system((std::string(RILLMARK_LEVEL_TOOL) + " generate --daily " + day + " --out " + level.string()).c_str()), 0);
    EXPECT_EQ(std::system((std::string(RILLMARK_LEVEL_TOOL) + " solve " + level.string() + " > " + solve.string()).c_str()), 0);
    taps = solutionClicks(slurp(solve));
    solved = json::parse(slurp(solve));
  }
  // Runs the game from the menu on `script`; the game's output.
  std::string play(const fs::path& root, const std::string& script, const std::string& settings) const {
    std::ofstream(root / "run.txt") << script;
    const std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy RILLMARK_TODAY=" + day + " " + RILLMARK_BINARY +
                            " --data-dir " + (root / "data").string() + " --scene MenuScene " + settings +
                            " --script " + (root / "run.txt").string() + " > " + (root / "game.txt").string() + " 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << slurp(root / "game.txt");
    return slurp(root / "game.txt");
  }
};

TEST(DailyBoard, ARefusedNameSaysWhyAndATakenOneShowsTheRankAmongTheTopTen) {
  Folder f;
  const Daily daily(f.root);
  ASSERT_FALSE(daily.taps.empty());
  const std::string& day = daily.day;
  const json::Value* solved = &*daily.solved;

  ServerProcess server(f.root / "server", freePort());
  httplib::Client c("127.0.0.1", server.port());
  // Eleven others: four faster than the game's 1.2 s a tap with as few taps,
  // the rest with turns taken back, so the player lands inside the top ten.
  for (int i = 0; i < 11; ++i)
    seedPlay(c, "Seed " + std::to_string(i), "/v1/daily", "\"date\":\"" + day + "\"", *solved->member("solution"),
             1050 + 10 * i, i < 4 ? 0 : 1 + i % 2);
  auto shortName = c.Get("/zavriservices?method=setUserName&username=Al&gamename=rillmark");
  ASSERT_TRUE(shortName);
  const std::string refusal = text(json::parse(shortName->body)->member("result"));
  ASSERT_EQ(refusal.find("SUCCESS"), std::string::npos);

  const fs::path s1 = f.root / "offer.json", s2 = f.root / "entry.json", s3 = f.root / "refused.json",
                 s4 = f.root / "board.json";
  // Network answers come in real time while the script may run faster than
  // that. The board is read within the time its answer is kept, so only a
  // board read after the play was sent shows the player on it.
  const std::string log =
      daily.play(f.root,
                 "wait 1\nclick 58 130\nwait 4\n" + daily.taps + "wait 6\nstate " + s1.string() +
                     "\nclick 270 884\nwait 1\nstate " + s2.string() + "\ntype Al\nkey return\nwait 15\nstate " +
                     s3.string() + "\nkey backspace\nkey backspace\ntype Tess Ware\nkey return\nwait 4\nstate " +
                     s4.string() + "\nquit\n",
                 "--set service_base=" + server.base());

  const auto offer = json::parse(slurp(s1));
  ASSERT_TRUE(offer) << log;
  EXPECT_EQ(text(offer->member("panel")), "dialogComplete");
  EXPECT_EQ(text(offer->member("boardOffer")), "Put your name on today's board");

  const auto entry = json::parse(slurp(s2));
  ASSERT_TRUE(entry && entry->member("nameEntry")) << log;
  EXPECT_EQ(text(entry->member("panel")), "nameEntry");
  EXPECT_EQ(entry->member("boardOffer"), nullptr) << "offered twice";

  const auto refused = json::parse(slurp(s3));
  ASSERT_TRUE(refused && refused->member("nameEntry")) << log;
  EXPECT_EQ(text(refused->member("nameEntry")->member("message")), refusal) << log;
  EXPECT_EQ(text(refused->member("nameEntry")->member("text")), "Al");

  const auto shown = json::parse(slurp(s4));
  ASSERT_TRUE(shown && shown->member("scoreBoard") && shown->member("scoreBoard")->member("rows")) << log;
  EXPECT_EQ(shown->member("nameEntry"), nullptr);
  const json::Value& board = *shown->member("scoreBoard");
  const auto player = json::parse(slurp(f.root / "data" / "player.json"));
  ASSERT_TRUE(player) << "no token kept";
  auto rank = c.Get(("/v1/daily/rank?date=" + day).c_str(),
                    {{"Authorization", "Bearer " + std::string(player->member("token")->text())}});
  ASSERT_TRUE(rank && rank->status == 200);
  const std::string own = std::string(json::parse(rank->body)->member("rank")->raw());
  ASSERT_NE(own, "0") << "the play did not reach the board: " << log;
  const auto top = json::parse(c.Get(("/v1/daily/board?date=" + day).c_str())->body);
  const std::string finishers(top->member("finishers")->raw());
  EXPECT_EQ(finishers, "12");
  const int n = std::atoi(own.c_str());
  const char* suffix = n % 100 / 10 == 1 ? "th" : n % 10 == 1 ? "st" : n % 10 == 2 ? "nd" : n % 10 == 3 ? "rd" : "th";
  EXPECT_EQ(text(board.member("status")), "You are " + own + suffix + " of " + finishers + " today")
      << text(board.member("status"));
  // The top ten as the service ranks them, the player's own row marked.
  const json::Value& rows = *board.member("rows");
  ASSERT_EQ(rows.size(), 10u) << log;
  for (size_t i = 0; i < rows.size(); ++i) {
    const json::Value* want = top->member("top")->at(i);
    EXPECT_EQ(text(rows.at(i)->member("rank")), std::string(want->member("rank")->raw()));
    EXPECT_EQ(text(rows.at(i)->member("name")), text(want->member("name")));
    const bool mine = text(want->member("name")) == "Tess Ware";
    EXPECT_EQ(rows.at(i)->member("own")->raw(), mine ? "true" : "false") << i;
  }
}

// An endless depth finished without a name: the completion opens the best
// depths, the rows the service ranks.
TEST(EndlessBoard, AFinishedDepthOpensTheBestDepthsAsTheServiceRanksThem) {
  Folder f;
  const fs::path level = f.root / "endless.json", solve = f.root / "endless-solve.json";
  const std::string tool = RILLMARK_LEVEL_TOOL;
  ASSERT_EQ(std::system((tool + " generate --endless 0 --run 7 --out " + level.string()).c_str()), 0);
  ASSERT_EQ(std::system((tool + " solve " + level.string() + " > " + solve.string()).c_str()), 0);
  const std::string taps = solutionClicks(slurp(solve));
  ASSERT_FALSE(taps.empty());
  const auto solved = json::parse(slurp(solve));

  ServerProcess server(f.root / "server", freePort());
  httplib::Client c("127.0.0.1", server.port());
  for (int i = 0; i < 3; ++i)
    seedPlay(c, "Deep " + std::to_string(i), "/v1/endless", "\"run\":7,\"depth\":0", *solved->member("solution"),
             1000 + 10 * i, i);
  // The run the game goes on with, as a stored one.
  std::ofstream(f.root / "data" / "prefs.json") << "{\n\"endlessRun\": {\"i\": 7}\n}\n";

  const fs::path s1 = f.root / "done.json", s2 = f.root / "board.json";
  std::ofstream(f.root / "run.txt") << "wait 1\nclick 58 254\nwait 4\n" + taps + "wait 6\nstate " + s1.string() +
                                           "\nclick 270 884\nwait 4\nstate " + s2.string() + "\nquit\n";
  const std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + std::string(RILLMARK_BINARY) + " --data-dir " +
                          (f.root / "data").string() + " --scene MenuScene --set service_base=" + server.base() +
                          " --script " + (f.root / "run.txt").string() + " > " + (f.root / "game.txt").string() + " 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << slurp(f.root / "game.txt");
  const std::string log = slurp(f.root / "game.txt");

  const auto done = json::parse(slurp(s1));
  ASSERT_TRUE(done) << log;
  EXPECT_EQ(text(done->member("panel")), "dialogComplete") << "the run's first depth was not solved";
  EXPECT_EQ(text(done->member("boardOffer")), "Best depths");

  const auto shown = json::parse(slurp(s2));
  ASSERT_TRUE(shown && shown->member("scoreBoard") && shown->member("scoreBoard")->member("rows")) << log;
  const json::Value& board = *shown->member("scoreBoard");
  EXPECT_EQ(text(board.member("kind")), "endless");
  EXPECT_EQ(text(board.member("title")), "Best depths");
  const auto top = json::parse(c.Get("/v1/endless/board")->body);
  ASSERT_TRUE(top && top->member("top"));
  const json::Value& want = *top->member("top");
  const json::Value& rows = *board.member("rows");
  ASSERT_EQ(want.size(), 3u);
  ASSERT_EQ(rows.size(), want.size()) << log;
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(text(rows.at(i)->member("rank")), std::string(want.at(i)->member("rank")->raw()));
    EXPECT_EQ(text(rows.at(i)->member("name")), text(want.at(i)->member("name")));
    EXPECT_EQ(rows.at(i)->member("own")->raw(), "false");
  }
  EXPECT_FALSE(fs::exists(f.root / "data" / "player.json")) << "nobody asked for a name";
}

TEST(DailyBoard, WithoutAServiceTheCompletionOffersNothing) {
  Folder f;
  const Daily daily(f.root);
  ASSERT_FALSE(daily.taps.empty());
  const fs::path done = f.root / "done.json";
  const std::string log =
      daily.play(f.root, "wait 1\nclick 58 130\nwait 4\n" + daily.taps + "wait 6\nstate " + done.string() + "\nquit\n", "");
  const auto state = json::parse(slurp(done));
  ASSERT_TRUE(state) << log;
  EXPECT_EQ(text(state->member("panel")), "dialogComplete");
  EXPECT_EQ(state->member("boardOffer"), nullptr);
  EXPECT_FALSE(fs::exists(f.root / "data" / "player.json"));
}

}  // namespace
