// The play controller's start, completion, navigation, dialogs, limits and sounds.
#include <string>

#include "rules/level_check.h"
#include "core/game_script.h"
#include "core/sound_switches.h"
#include "core/generated_play.h"
#include "core/level_selection.h"
#include "core/play_resume.h"
#include "core/reward.h"
#include "core/soil.h"
#include "platform/analytics.h"
#include "platform/audio.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/render.h"
#include "platform/scenes.h"
#include "platform/ui.h"
#include "widgets/sound_button.h"
#include "widgets/ui_scale_animation.h"

namespace rillmark {
namespace {

void setActive(GameObject* o, bool on) {
  if (o) o->setActive(on);
}

void setText(GameObject* o, const std::string& text) {
  if (!o) return;
  if (auto* l = o->getComponent<Label>()) l->text = text;
}

// The controller's own audio sources: click, win, game over.
AudioSource* source(GameObject* o, size_t i) {
  auto all = o->getComponents<AudioSource>();
  return i < all.size() ? all[i] : nullptr;
}

bool effectsAllowed() { return sound::effectsOn(); }

// "Daily_Start_5", "Endless_Complete_3": the mode and the difficulty.
std::string generatedEvent(const char* what) {
  const auto& g = generated::current();
  return std::string(g.mode == generated::Mode::Daily ? "Daily_" : "Endless_") + what + "_" +
         std::to_string(g.difficulty);
}

}  // namespace

void GameScript::remap(const RefMap& m) {
  for (auto*& t : soilTemplates) m(t);
  m(parentObject);
  m(rot_move);
  m(dialogComplete);
  m(dialgoPause);
  m(dialogTutorial);
  m(dialogGameOver);
  m(currentLevelText);
  m(dialogNewFunction);
  m(textDialogNewFunction);
  m(lblRotateCount);
  m(gameplay_panel);
  m(tutorial_panel);
  m(skipbtn);
  for (auto*& b : gameplay_btns) m(b);
  m(buttonSound);
  m(water_flow);
  m(coins_doubler_object);
  m(multiple_coins_obj);
  m(next_btn);
  m(shareNotice);
  m(recordsText);
  m(newRecordMark);
}

void GameScript::start() {
  instance = this;
  initLevel(selectedLevel);
  check_tutorial_state();
  sproutCount = countSprout();
  const int section = LevelSelection::sectionID;
  if (selectedLevel == 0 && section == 4) {
    openTutorial("Level4-1Tutorial");
  } else if (selectedLevel == 0 && section == 3) {
    openTutorial("Level3-1Tutorial");
  } else if (selectedLevel == 7 && section == 1) {
    openTutorial("Level1-8Tutorial");  // the first pumps and purifiers
  } else if (selectedLevel == 11 && section == 1) {
    setText(textDialogNewFunction, "You have limited rotations");
    setActive(dialogNewFunction, true);
  } else if (selectedLevel == 16 && section == 1) {
    setText(textDialogNewFunction, "You have limited times");
    setActive(dialogNewFunction, true);
  } else if (selectedLevel == 18 && section == 1) {
    openTutorial("Level1-19Tutorial");
  }
  // The level being played, also when an earlier one is replayed.
  setText(currentLevelText, generated::active() ? generated::banner()
                                                : "Level " + std::to_string(selectedLevel + 1));
  armLimits();
  resume::begin(*this);
  if (LevelSelection::checkLevelOnlineTime <= 5) startTask(checkServerLevel());
  close_skipbtn();
  if (generated::active()) {
    analytics::logEvent(generatedEvent("Start"));
  } else {
    LogEvent("Level_Start_", selectedLevel);
  }
  device::setKeepScreenOn(true);
}

void GameScript::armLimits() {
  // Limits belong to the level being started, never to the one before it.
  // A document without a positive limit (a damaged download, say) plays
  // unlimited rather than locking every tile at the first tap.
  const int section = LevelSelection::sectionID;
  // A generated level brings its own move limit, if any.
  hasRotateCount = (generated::active() || (selectedLevel == 11 && section == 1)) && getTurn(selectedLevel) > 0;
  hasTimeRequire = selectedLevel == 16 && section == 1 && getTime(selectedLevel) > 0;
  rotateCount = hasRotateCount ? getTurn(selectedLevel) : 0;
  timeRequire = hasTimeRequire ? getTime(selectedLevel) : 0;
  if (lblRotateCount) {
    lblRotateCount->text = hasRotateCount   ? "Moves: " + std::to_string(rotateCount)
                           : hasTimeRequire ? "Time: " + std::to_string(timeRequire) + "s"
                                            : "";
    if (GameObject* plate = lblRotateCount->gameObject()->parent())
      if (plate->getComponent<Image>()) plate->setActive(hasRotateCount || hasTimeRequire);
  }
}

void GameScript::onDestroy() {
  // Left in the middle: the next play goes on from here.
  if (instance == this) resume::save(*this);
  if (instance == this) instance = nullptr;
}

void GameScript::lateUpdate() {
  if (isFinish && !isComplete) completeGame();
}

void GameScript::completeGame() {
  isComplete = true;
  dim_out_btns();
  playWinSound();
  if (generated::active()) {
    generated::complete();
  } else {
    Prefs::setInt("level" + std::to_string(LevelSelection::sectionID) + "_" + std::to_string(selectedLevel + 1), 1);
    Prefs::setInt("Levels", std::min(selectedLevel + 1, 29));
  }
  saveRecords();
  if (generated::active()) queueScore(generated::current());
  resume::forget();
  Prefs::save();
  if (last_ob) last_ob->setActive(false);
  for (GameObject* t : soils_) {
    Soil* s = t->getComponent<Soil>();
    if (!s) continue;
    if (s->hexa_props && s->hasWater) s->hexa_props->setActive(true);
    if (s->hasWater) ++num;
  }
  set_Score();
  play_water_flow_sound();
  for (GameObject* e : endobj) {
    if (!e) continue;
    Soil* s = e->getComponent<Soil>();
    if (!s || !s->fountain_end) continue;
    if (GameObject* c0 = s->fountain_end->child(0); c0 && c0->child(0)) c0->child(0)->setActive(true);
    if (GameObject* c1 = s->fountain_end->child(1)) c1->setActive(true);
  }
  dim_out_btns();
  invoke("level_comp_panel", 2, [this] { level_comp_panel(); });
  if (dialogComplete)
    setText(dialogComplete->find("level"),
            generated::active() ? generated::banner()
                                : std::to_string(LevelSelection::sectionID) + " - " + std::to_string(selectedLevel + 1));
  isFinish = false;
  stopCountdown();
  multiplierClaimed = false;
  if (generated::active()) {
    analytics::logEvent(generatedEvent("Complete"));
  } else {
    LogEvent("Level_Complete_", selectedLevel);
  }
}

void GameScript::set_Score() {
  Prefs::setInt("coins", saturatingAdd(storedCoins(), saturatingMultiply(100, num)));
}

void GameScript::level_comp_panel() { setActive(dialogComplete, true); }

void GameScript::dim_out_btns() {
  for (Button* b : gameplay_btns)
    if (b) b->interactable = false;
}

// ---- Navigation

void GameScript::nextLevel() {
  if (generated::active()) {
    // A run goes on; a day has one level.
    const bool next = generated::current().mode == generated::Mode::Endless && generated::nextEndless();
    engine().scenes().load(next ? "PlayScene" : "MenuScene");
    return;
  }
  if (selectedLevel > 28) {
    engine().scenes().load("MenuScene");
    return;
  }
  ++selectedLevel;
  Prefs::setInt("Levels", selectedLevel);
  engine().scenes().load("PlayScene");
}

void GameScript::skip_level() {
  if (generated::active()) return;
  if (selectedLevel > 28) return;
  ++selectedLevel;
  Prefs::setInt("Levels", selectedLevel);
  engine().scenes().load("PlayScene");
  LogEvent("Level_skip_", selectedLevel);
}

void GameScript::replay() {
  resume::forget();
  engine().scenes().load("PlayScene");
}
void GameScript::toLevelScreen() { engine().scenes().load("LevelScene"); }
void GameScript::toHome() { engine().scenes().load("MenuScene"); }
// A paused level keeps its time: the countdown stops with the pause and goes on
// from where it stopped.
void GameScript::pauseGame() {
  setActive(dialgoPause, true);
  if (pausedSince_ < 0) pausedSince_ = engine().time();
  if (!countdownRunning_ || countdownPaused_) return;
  cancelInvoke("decreaseTime");
  countdownPaused_ = true;
  tickLeft_ = std::max(0.0, nextTickAt_ - engine().time());
}

void GameScript::resumeGame() {
  setActive(dialgoPause, false);
  if (pausedSince_ >= 0) pausedTotal_ += engine().time() - pausedSince_;
  pausedSince_ = -1;
  if (!countdownPaused_) return;
  countdownPaused_ = false;
  startCountdown(float(tickLeft_));
}

void GameScript::startCountdown(float firstTick) {
  countdownRunning_ = true;
  nextTickAt_ = engine().time() + firstTick;
  invokeRepeating("decreaseTime", firstTick, 1, [this] {
    nextTickAt_ = engine().time() + 1;
    decreaseTime();
  });
}

void GameScript::stopCountdown() {
  cancelInvoke("decreaseTime");
  countdownRunning_ = countdownPaused_ = false;
}

// ---- Tutorials and notices

void GameScript::check_tutorial_state() {
  const bool passed = Prefs::getInt("tutorial", 0) == 1 || generated::active();
  setActive(gameplay_panel, passed);
  setActive(tutorial_panel, !passed);
}

void GameScript::clicked_hexa() {
  Prefs::setInt("tutorial", 1);
  check_tutorial_state();
}

void GameScript::openTutorial(const std::string& name) {
  if (!dialogTutorial) return;
  if (auto* anim = dialogTutorial->getComponent<UIScaleAnimation>()) anim->open();
  dialogTutorial->setActive(true);
  if (GameObject* body = dialogTutorial->findDeep(name)) body->setActive(true);
}

void GameScript::closeTutorial() {
  if (!dialogTutorial) return;
  if (auto* anim = dialogTutorial->getComponent<UIScaleAnimation>()) anim->close();
  // The card may be a child of the dialog, which keeps its dimmer: take both away.
  dialogTutorial->setActive(false);
}

void GameScript::closeDialogFunctionAndCountTime() {
  setActive(dialogNewFunction, false);
  if (selectedLevel == 16 && LevelSelection::sectionID == 1 && hasTimeRequire && !countdownRunning_)
    startCountdown(1);
}

void GameScript::close_skipbtn() {
  if ((selectedLevel == 29 || generated::active()) && skipbtn) skipbtn->interactable = false;
}

void GameScript::decreaseTime() {
  --timeRequire;
  if (lblRotateCount) lblRotateCount->text = "Time: " + std::to_string(timeRequire) + "s";
  if (timeRequire == 0) stopCountdown();
  if (hasTimeRequire) checkGameOverTime();
}

void GameScript::afterCountedTurn() {
  if (!hasRotateCount) return;
  if (lblRotateCount) lblRotateCount->text = "Moves: " + std::to_string(rotateCount);
  checkGameOverRotate();
}

void GameScript::checkGameOverRotate() {
  // A turn landing after completion may spend the last move: the level stays won.
  if (isGameOver || rotateCount != 0 || isFinish || isComplete) return;
  if (lblRotateCount) lblRotateCount->text = "Moves: " + std::to_string(rotateCount);
  lose("Out of moves");
}

void GameScript::checkGameOverTime() {
  if (isGameOver || timeRequire != 0 || isFinish) return;
  if (lblRotateCount) lblRotateCount->text = "Time: " + std::to_string(timeRequire) + "s";
  lose("Out of time");
}

bool GameScript::toldQuickTurns = false;

void GameScript::tapWhileTurning() {
  if (toldQuickTurns || !shareNotice) return;
  toldQuickTurns = true;
  shareNotice->show("Still turning: \"Quick turns\" in the settings lands every tap");
}

void GameScript::lose(const std::string& why) {
  isGameOver = true;
  resume::forget();
  if (dialogGameOver) setText(dialogGameOver->find("title"), why);
  setActive(dialogGameOver, true);
  playGameOverSound();
}

// ---- Sounds

void GameScript::playClickSound() {
  if (!effectsAllowed()) return;
  // A one-shot outlives the scene load that a click often starts.
  if (auto* s = source(gameObject(), 0)) s->playOneShot(s->clip);
}

void GameScript::playWinSound() {
  if (auto* s = source(gameObject(), 1)) s->play();
}

void GameScript::playGameOverSound() {
  if (auto* s = source(gameObject(), 2)) s->play();
}

void GameScript::play_water_flow_sound() {
  if (effectsAllowed() && water_flow) water_flow->play();
}

void GameScript::play_star_sound(AudioSource* star_source) {
  if (effectsAllowed() && star_source) star_source->playOneShot(stars_sound_clip);
}

void GameScript::checkSoundState() { soundOn = soundbutton::check(engine(), buttonSound); }

void GameScript::changeSoundState() { soundOn = soundbutton::change(engine(), buttonSound); }

// ---- Coins

void GameScript::claim_multiplier() {
  // One multiplication per completion, however often the button is pressed
  // before the coins land.
  if (multiplierClaimed) return;
  multiplierClaimed = true;
  reward_result();
  if (coins_doubler_object)
    if (GameObject* a = coins_doubler_object->child(1); a && a->child(0) && a->child(0)->child(1))
      for (auto& c : a->child(0)->child(1)->components())
        if (dynamic_cast<TweenerBase*>(c.get())) c->setEnabled(false);
  setActive(multiple_coins_obj, true);
}

void GameScript::reward_result() {
  int factor = 0;
  switch (type) {
    case coins_double::two: factor = 2; break;
    case coins_double::three: factor = 3; break;
    case coins_double::four: factor = 4; break;
    case coins_double::five: factor = 5; break;
    default: return;
  }
  Prefs::setInt("coins", saturatingMultiply(storedCoins(), factor));
}

void GameScript::last_coin_reached() {
  setActive(multiple_coins_obj, false);
  setActive(coins_doubler_object, false);
  setActive(next_btn, true);
}

// ---- Level catalogue sync

Task GameScript::checkServerLevel() {
  return levelsync::check(
      levelsync::kPlayScreen, LevelSelection::sectionID, needUpdateLevel,
      [this](const ServerLevel& item) { startTask(downloadLevel(item)); }, [] { ++LevelSelection::checkLevelOnlineTime; });
}

Task GameScript::downloadLevel(ServerLevel item) {
  return levelsync::download(levelsync::kPlayScreen, std::move(item), levelFileProblem);
}

// ---- Outward channels

void GameScript::LogEvent(const std::string& name, int lvl) { analytics::logEvent(name + std::to_string(lvl + 1)); }

}  // namespace rillmark
