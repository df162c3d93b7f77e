#pragma once
// The play controller: builds the board of the chosen level, spreads water and
// pollution after every turn, and watches for the level being finished.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "rules/board_model.h"
#include "core/generated_play.h"
#include "rules/grid.h"
#include "core/play_aids.h"
#include "core/reward.h"
#include "platform/object.h"
#include "platform/physics.h"
#include "sync/server_level.h"

namespace rillmark {

class AudioSource;
class Button;
class Label;
class Soil;
class ToastMessage;

class GameScript : public Behaviour<GameScript> {
 public:
  // Shared across scenes.
  static GameScript* instance;
  static int selectedLevel;
  static bool isGameOver;
  static bool isComplete;
  static bool hasRotateCount;
  static bool hasTimeRequire;
  static int rotateCount;
  static int timeRequire;
  // Clears what a level leaves behind: lost, finished, and its limits.
  static void resetLevelState();
  // A finished turn counts unless the level is lost or its move limit is used
  // up; a counted turn uses one move. False: the turn changes nothing.
  static bool countTurn();

  // Board (set with the scene).
  std::vector<GameObject*> soilTemplates;
  GameObject* parentObject = nullptr;
  std::vector<GameObject*> soilList;
  std::vector<GameObject*> soils_;
  std::array<GameObject*, 10> endobj{};
  bool isFinish = false;
  bool stopFan = true;
  int sproutCount = 0;
  int num = 0;
  GameObject* last_ob = nullptr;

  // Turning sound.
  AudioSource* rot_move = nullptr;
  std::string rot_sound;

  // Screen parts (set with the scene).
  GameObject* dialogComplete = nullptr;
  GameObject* dialgoPause = nullptr;
  GameObject* dialogTutorial = nullptr;
  GameObject* dialogGameOver = nullptr;
  GameObject* currentLevelText = nullptr;
  GameObject* dialogNewFunction = nullptr;
  GameObject* textDialogNewFunction = nullptr;
  Label* lblRotateCount = nullptr;
  GameObject* gameplay_panel = nullptr;
  GameObject* tutorial_panel = nullptr;
  Button* skipbtn = nullptr;
  std::vector<Button*> gameplay_btns;

  // Sound (the controller's object carries click, win and game-over sources, in this order).
  GameObject* buttonSound = nullptr;
  int soundOn = 1;
  AudioSource* water_flow = nullptr;
  std::string stars_sound_clip;

  // Coins and rewards.
  coins_double type{};
  GameObject* coins_doubler_object = nullptr;
  GameObject* multiple_coins_obj = nullptr;
  GameObject* next_btn = nullptr;
  bool multiplierClaimed = false;  // this completion's multiplier is applied
  // Level catalogue sync.
  std::vector<ServerLevel> needUpdateLevel;
  Task checkServerLevel();
  Task downloadLevel(ServerLevel item);

  // Where a shared picture went, for a desktop without share targets.
  ToastMessage* shareNotice = nullptr;

  void start() override;
  void lateUpdate() override;
  void onDestroy() override;
  void remap(const RefMap& m) override;

  // Level table accessors (the level is the 0-based level number).
  int getSoilID(int level, int i) const;
  int getSoilRotation(int level, int i) const;
  int getPurifierID(int level, int pos) const;
  int getPolutionID(int level, int pos) const;
  bool isEndSoil(int level, int i) const;
  bool soilHasWater(int level, int i) const;
  bool soilHasPurifier(int level, int i) const;
  bool soilHasPolution(int level, int i) const;
  int getTurn(int level) const;
  int getTime(int level) const;

  // Board.
  void initLevel(int level);
  GameObject* getSoilTemplateById(int id) const;
  static void setSoilRotation(int rotation, GameObject* soilObj);
  static int getI(int i) { return rowOf(i); }
  static int getJ(int i) { return columnOf(i); }

  // Water.
  // The first evaluation and a turn's evaluation; both spread water by the
  // board model's rules (flowWater) and show the result through the tiles' setters.
  void checkconnection();
  void what_if();
  void resetWater(int i);
  int countSprout() const;
  int countFreshSprout() const;

  // Pollution.
  // Sprites of a colour id; null for ids without one.
  static const char* pumpSprite(int polutionID);
  static const char* purifierSprite(int purifierID);
  void setPolutionColor(GameObject* soilObj, int level, int i);
  void resetDirty(int i);
  void setDirtyColor(GameObject* soilObj);

  // Play flow.
  void completeGame();
  void set_Score();
  void level_comp_panel();
  void dim_out_btns();
  void nextLevel();
  void skip_level();
  void replay();
  void toLevelScreen();
  void toHome();
  void pauseGame();
  void resumeGame();
  void check_tutorial_state();
  void clicked_hexa();
  void openTutorial(const std::string& name);
  void closeTutorial();
  void closeDialogFunctionAndCountTime();
  void close_skipbtn();
  void decreaseTime();
  void checkGameOverRotate();
  void checkGameOverTime();
  // After every counted turn and its evaluation: the move label and the lost check.
  void afterCountedTurn();
  // A tap on a tile still turning, with quick turns off: the first in a
  // session says how to land such taps.
  void tapWhileTurning();
  static bool toldQuickTurns;
  // Lost: the panel names the limit that ran out.
  void lose(const std::string& why);
  void armLimits();

  // Sounds.
  void playClickSound();
  void playWinSound();
  void playGameOverSound();
  void play_water_flow_sound();
  void play_star_sound(AudioSource* star_source);
  void checkSoundState();
  void changeSoundState();

  // Coins, analytics, sharing.
  void claim_multiplier();
  void reward_result();
  void last_coin_reached();
  void LogEvent(const std::string& name, int lvl);
  void shareScreenShot();

  Soil* soilAt(int i) const;

  // ---- Player aids: undo, records. Nothing here changes a rule of play.
  struct CountedTurn {
    int cell;
    float angle;
  };
  // Counted turns of this level that undo can take back, oldest first.
  std::vector<CountedTurn> turnHistory;
  // Counted turns of this play, undos included.
  int tapsMade = 0;
  // Seconds of play when the level was completed.
  double playSeconds = 0;
  struct Records {
    int taps = 0, bestTaps = 0;
    int tenths = 0, bestTenths = 0;  // times in tenths of a second
    bool newTaps = false, newTime = false;
  };
  Records records;
  // Fewest forward taps that finish this level from its start (-1: unknown).
  int fewestTaps = -1;
  int stars = 0;  // of the last completion
  Label* recordsText = nullptr;  // on the completion panel
  GameObject* newRecordMark = nullptr;

  void turnCounted(int cell, float angle, bool undo);
  // The counted turns of this play as a score service replays them: the
  // cell, 1 a turn the tile's own way and -1 the other (an undo or a turn
  // back), and the milliseconds of play when it was tapped.
  struct LoggedTap {
    int cell;
    int direction;
    int64_t ms;
  };
  std::vector<LoggedTap> tapLog;
  // False when part of this play went unlogged (a play resumed from a state
  // stored without its log): such a play cannot prove its score.
  bool tapLogWhole = true;
  // Quick turns were on at some tap of this play.
  bool quickTurnsUsed = false;
  void logTap(int cell, const Soil& s);
  // The log with the turns still landing, which the completion counts too.
  std::vector<LoggedTap> completedLog() const;
  // A completed daily or endless play, put in the score queue (nothing
  // happens where no score service is configured).
  void queueScore(const generated::Play& play);
  // Turns under way that will count when they land: a level can finish while
  // another tile still turns, and that tap is the player's too.
  int landingTurns() const;
  // Takes back the last counted turn; false when there is none or it cannot run now.
  bool undoTurn();
  void saveRecords();
  // The fewest taps of this layout, from the solver (kept per layout); the play screen asks at its start.
  void prepareAids();
  // The hint for the board as it stands; none while a tile turns or when unsolvable.
  std::optional<aids::Hint> findHint() const;
  static std::string recordKey(const char* what, int section, int level);
  // The play screen's board, not a tool's or a test's: a level left in the
  // middle goes on at its next play (core/play_resume.h).
  bool keepsPlayInProgress = false;
  // Seconds of play so far (pauses left out), and a clock set to have run that long.
  double secondsPlayed() const { return playedSeconds(); }
  void resumeClock(double seconds);

 private:
  double startTime_ = 0;
  // Time spent on the pause panel is not play: the record clock leaves it out.
  double pausedSince_ = -1;
  double pausedTotal_ = 0;
  double playedSeconds() const;
  // `sweeps` sweeps from the tiles as they stand.
  void evaluate(int sweeps);
  void readBoard(std::array<FlowTile, kCellCount>& tiles, FlowState& state) const;
  void showFlow(const FlowState& state);
  // The time limit's countdown, which a pause holds.
  void startCountdown(float firstTick);
  void stopCountdown();
  bool countdownRunning_ = false;
  bool countdownPaused_ = false;
  double nextTickAt_ = 0;
  double tickLeft_ = 0;
  bool reportedProblems_ = false;
};

}  // namespace rillmark
