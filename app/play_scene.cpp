#include "app/play_scene.h"

#include "app/board_view.h"
#include "app/play_controls.h"
#include "app/ui_kit.h"
#include "core/game_script.h"
#include "core/generated_play.h"
#include "core/map_handler.h"
#include "online/analytics_manager.h"
#include "online/score_queue.h"
#include "platform/audio.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "presentation/coins.h"
#include "screens/button_focus.h"
#include "widgets/ui_scale_animation.h"

namespace rillmark::app {
namespace {

// The whole 5 x 7 grid fits between the moves plate (bottom at y 322) and
// the button row (top at y -382), whichever cells a level uses.
constexpr float kBoardScale = 0.75f;
constexpr float kBoardOffset = -9;
// One zone of the multiplier bar as drawn: its strip spans 5 zones.
constexpr float kMultiplierZone = 72;

using ui::iconButton;
using ui::image;
using ui::label;
using ui::textButton;

// Every button click of the play screen makes the (gated) click sound.
std::function<void()> clicked(GameScript* g, std::function<void()> then) {
  return [g, then = std::move(then)] {
    g->playClickSound();
    then();
  };
}

// A panel that opens over the board: dimmer, panel picture and a ribbon title.
GameObject* dialog(GameObject* canvas, const std::string& name, const std::string& panel, vec2 size,
                   const std::string& title) {
  GameObject* d = ui::group(canvas, name, {0, 0}, false);
  ui::dimmer(d);
  image(d, "panel", panel, {0, 0}, size, true);
  if (!title.empty()) {
    image(d, "ribbon", "ribbon", {0, size.y / 2 - 20}, {400, 110});
    label(d, "title", title, {0, size.y / 2 - 12}, 34, {360, 60});
  }
  return d;
}

// A star of the completion panel: pops after its delay with the star sound.
class StarChime : public Behaviour<StarChime> {
 public:
  float delay = 0.2f;
  AudioSource* source = nullptr;
  void onEnable() override {
    invoke("chime", delay + 0.2f, [this] {
      if (GameScript::instance) GameScript::instance->play_star_sound(source);
    });
  }
  void remap(const RefMap& m) override { m(source); }
};

// "2 / 3 sprouts": the sprouts holding water, as the board shows them now.
class SproutCount : public Behaviour<SproutCount> {
 public:
  GameScript* game = nullptr;
  Label* text = nullptr;
  void lateUpdate() override {
    if (!game || !text) return;
    const int wet = game->countFreshSprout(), all = game->sproutCount;
    if (wet == wet_ && all == all_) return;
    wet_ = wet;
    all_ = all;
    text->text = std::to_string(wet) + " / " + std::to_string(all) + (all == 1 ? " sprout" : " sprouts");
    // Two-digit counts in a smaller hand, clear of the moves plate.
    text->fontSize = text->text.size() > 13 ? 16 : 18;
  }
  void remap(const RefMap& m) override {
    m(game);
    m(text);
  }

 private:
  int wet_ = -1, all_ = -1;
};

// A label that takes a smaller font for a text of two lines (the daily's
// banner), and makes room for a mark beside it while that shows.
class TwoLineFit : public Behaviour<TwoLineFit> {
 public:
  float oneLine = 36, twoLines = 22;
  GameObject* beside = nullptr;
  float roomForBeside = 0;  // how far the label moves aside for it
  void lateUpdate() override {
    auto* l = gameObject()->getComponent<Label>();
    if (!l) return;
    const bool two = l->text.find('\n') != std::string::npos;
    l->fontSize = two ? twoLines : oneLine;
    // Only its own move: the panel moves the label too.
    const float aside = two && beside && beside->activeSelf() ? roomForBeside : 0;
    if (aside == applied_) return;
    gameObject()->setLocalPosition(gameObject()->localPosition() + vec3(aside - applied_, 0, 0));
    applied_ = aside;
  }
  void remap(const RefMap& m) override { m(beside); }

 private:
  float applied_ = 0;
};

// A toast gives way to any dialog that opens over the board.
class CloseUnderDialogs : public Behaviour<CloseUnderDialogs> {
 public:
  PlayControls* controls = nullptr;
  void lateUpdate() override {
    auto* t = gameObject()->getComponent<ToastMessage>();
    GameObject* body = gameObject()->child(0);
    if (controls && t && body && body->activeSelf() && controls->panelOpen()) t->closeToast();
  }
  void remap(const RefMap& m) override { m(controls); }
};

// Heights of the completion panel while the multiplier shows, and once it
// has made way for the next-level button; the top part moves down and the
// bottom row up by the difference, so no empty band is left behind.
constexpr float kCompleteTall = 700;
constexpr float kCompleteShort = 554;

void buildCompletionPanel(GameObject* canvas, GameScript* g) {
  GameObject* d = dialog(canvas, "dialogComplete", "panel-large", {480, kCompleteTall}, "Level complete!");
  g->dialogComplete = d;
  auto* levelFit = label(d, "level", "1 - 1", {0, 272}, 30, {300, 52}, ui::kInk, {0, 0, 0, 0})
                       ->gameObject()
                       ->addComponent<TwoLineFit>();
  levelFit->oneLine = 30;
  levelFit->twoLines = 19;
  g->newRecordMark =
      label(d, "newRecord", "New record!", {136, 272}, 20, {150, 36}, Color::rgb(214, 58, 28), {0, 0, 0, 0})
          ->gameObject();
  levelFit->beside = g->newRecordMark;
  levelFit->roomForBeside = -64;
  g->newRecordMark->setActive(false);
  auto* chimes = d->addComponent<AudioSource>();
  std::vector<GameObject*> top = {d->find("ribbon"), d->find("title"), d->find("level"), d->find("newRecord")};
  for (int i = 0; i < 3; ++i) {
    Image* star = image(d, "star" + std::to_string(i), "star-full", {-120.0f + 120.0f * float(i), i == 1 ? 198.0f : 180.0f},
                        {96, 96});
    GameObject* s = star->gameObject();
    top.push_back(s);
    auto* pop = s->addComponent<UIScaleAnimation>();
    pop->popupTarget = s;
    pop->startDelay = 0.2f + 0.3f * float(i);
    auto* chime = s->addComponent<StarChime>();
    chime->delay = pop->startDelay;
    chime->source = chimes;
  }

  // The coin display the reward flies to.
  GameObject* wallet = ui::group(d, "Credentials", {0, 96});
  top.push_back(wallet);
  image(wallet, "plate", "coin-plate", {0, 0}, {220, 70});
  Image* walletCoin = image(wallet, "coin", "coin", {-78, 0}, {54, 54});
  auto* creds = wallet->addComponent<Credentials>();
  creds->coins = label(wallet, "coins", "0", {22, 2}, 30, {150, 50});
  creds->health = label(wallet, "health", "100", {0, 0}, 1, {1, 1});
  creds->health->gameObject()->setActive(false);
  g->recordsText = label(d, "records", "", {0, 34}, 20, {420, 48}, ui::kInk, {0, 0, 0, 0});
  top.push_back(g->recordsText->gameObject());

  // The multiplier: preview text above the needle, the bar with the needle
  // sliding over its five zones, the button.
  GameObject* mult = ui::group(d, "coins_doubler_object", {0, -110});
  g->coins_doubler_object = mult;
  auto* doubler = mult->addComponent<ScoreDoubler>();
  doubler->scoretext = label(mult, "preview", "", {0, 94}, 30, {300, 36});
  GameObject* bar = ui::group(mult, "bar", {0, 0});
  GameObject* track = ui::group(bar, "track", {0, 0});
  image(track, "bar", "multiplier-bar", {0, 0}, {400, 100});
  // The needle's tip just reaches into the coloured strip.
  GameObject* pointer = ui::group(track, "pointer", {-170, 40});
  image(pointer, "needle", "multiplier-pointer", {0, 0}, {40, 56});
  auto* slide = pointer->addComponent<PositionTween>();
  slide->from = {-170, 40, 0};
  slide->to = {170, 40, 0};
  slide->duration = 1.6f;
  slide->style = TweenStyle::PingPong;
  auto* sweep = pointer->addComponent<MultiplierSweep>();
  sweep->doubler = doubler;
  sweep->halfWidth = kMultiplierZone * 2.5f;
  const char* factors[] = {"x2", "x3", "x4", "x5", "x3"};
  for (int i = 0; i < 5; ++i)
    label(track, std::string("f") + factors[i], factors[i], {kMultiplierZone * float(i - 2), -5}, 26,
          {kMultiplierZone - 4, 40});
  textButton(mult, "claim", "btn-wide-green", "Claim", {0, -98}, {260, 84}, clicked(g, [g] { g->claim_multiplier(); }));

  // Coins that fly from the button to the display once the multiplier is claimed.
  GameObject* flight = ui::group(d, "multiple_coins_obj", {0, -208}, false);
  g->multiple_coins_obj = flight;
  for (int i = 0; i < 6; ++i) {
    Image* c = image(flight, "coin" + std::to_string(i), "coin", {-60.0f + 24.0f * float(i), float(i % 2) * 16}, {44, 44});
    auto* anim = c->gameObject()->addComponent<CoinsAnimation>();
    anim->target = walletCoin->gameObject();
    anim->speed = 650;
    anim->delay = 0.15f + 0.1f * float(i);
    anim->islast = i == 5;
  }

  // Placed for the short panel it appears in.
  auto next = textButton(d, "next_btn", "btn-wide-green", "Next level", {0, -127}, {280, 96},
                         clicked(g, [g] { g->nextLevel(); }));
  g->next_btn = next.object;
  next.object->setActive(false);

  std::vector<GameObject*> bottom;
  bottom.push_back(iconButton(d, "home", "btn-round-blue", "icon-home", {-150, -302}, 76, clicked(g, [g] { g->toHome(); })).object);
  bottom.push_back(iconButton(d, "levels", "btn-round-blue", "icon-levels", {0, -302}, 76, clicked(g, [g] { g->toLevelScreen(); })).object);
  bottom.push_back(iconButton(d, "replay", "btn-round-blue", "icon-replay", {150, -302}, 76, clicked(g, [g] { g->replay(); })).object);

  // The display catches up with the multiplied total when the last coin
  // lands, and the panel closes up around the next-level button.
  Image* plate = d->find("panel")->getComponent<Image>();
  const float shift = (kCompleteTall - kCompleteShort) / 2;
  next.object->addComponent<ui::EnableHook>()->onEnabled = [creds, plate, top, bottom, shift] {
    creds->onEnable();
    if (plate->size.y != kCompleteTall) return;
    plate->size.y = kCompleteShort;
    for (GameObject* o : top) o->setLocalPosition(o->localPosition() - vec3(0, shift, 0));
    for (GameObject* o : bottom) o->setLocalPosition(o->localPosition() + vec3(0, shift, 0));
  };
}

// Below a generated level's completion panel, where a score service is
// configured: the daily's offer to put the player's name on the board (once,
// while the player has none), else that board; the endless run's best depths.
class BoardOffer : public Behaviour<BoardOffer> {
 public:
  GameObject* button = nullptr;
  Label* caption = nullptr;
  NameEntry* entry = nullptr;
  BoardPanel* board = nullptr;

  void onEnable() override {
    const bool generatedLevel = generated::active();
    daily_ = generatedLevel && generated::current().mode == generated::Mode::Daily;
    offer_ = daily_ && scores::storedToken().empty() && !offered_;
    if (caption)
      caption->text = offer_ ? "Put your name on today's board" : daily_ ? "Today's board" : "Best depths";
    if (button) button->setActive(generatedLevel && (offer_ || !daily_ || !scores::storedToken().empty()));
  }
  void tapped() {
    if (offer_) {
      offered_ = true;
      if (button) button->setActive(false);
      if (entry) entry->open();
    } else if (board) {
      board->open(daily_ ? BoardKind::Daily : BoardKind::Endless);
    }
  }
  // Registered: the offer has done its work, and the board comes up once the
  // play has been sent.
  void registered() {
    offer_ = false;
    if (board) board->open(BoardKind::Daily, true);
  }
  void remap(const RefMap& m) override {
    m(button);
    m(caption);
    m(entry);
    m(board);
  }

 private:
  bool daily_ = false, offer_ = false, offered_ = false;
};

void buildBoardOffer(GameObject* canvas, GameScript* g) {
  GameObject* holder = ui::group(g->dialogComplete, "boardOffer", {0, -404});
  auto* offer = holder->addComponent<BoardOffer>();
  auto b = textButton(holder, "button", "btn-wide-orange", "Today's board", {0, 0}, {440, 80},
                      clicked(g, [offer] { offer->tapped(); }));
  b.caption->fontSize = 24;
  b.caption->size = {400, 44};
  offer->button = b.object;
  offer->caption = b.caption;
  offer->entry = buildNameEntry(canvas);
  offer->board = buildBoardPanel(canvas, nullptr);
  offer->board->day = [] {
    const bool daily = generated::active() && generated::current().mode == generated::Mode::Daily;
    return daily ? generated::current().date : device::today();
  };
  offer->entry->onRegistered = [offer] { offer->registered(); };
}

// The pumps card's picture, from the board's own pieces: water dyed by a red
// pump, cleaned by a red purifier, drunk by a sprout.
void pumpPicture(GameObject* body) {
  GameObject* p = ui::group(body, "picture", {0, 96});
  struct Step {
    float x;
    const char* piece;
    const char* water;  // the pipe into the next tile
  };
  const Step steps[] = {{-124, "dirty-pump-red", "dirty-red"}, {0, "purifier-red", "pipe-arm-wet"}, {124, "sprout-fresh", nullptr}};
  for (const Step& st : steps) {
    if (st.water) {
      Image* pipe = image(p, std::string("pipe") + st.piece, st.water, {st.x + 62, 0}, {110, 96});
      pipe->gameObject()->setLocalEulerAngles({0, 0, -90});
    }
  }
  for (const Step& st : steps) {
    image(p, std::string("tile") + st.piece, "tile-base", {st.x, 0}, {104, 90});
    image(p, st.piece, st.piece, {st.x, 4}, {62, 62});
  }
}

void buildPanels(GameObject* canvas, GameScript* g) {
  GameObject* pause = dialog(canvas, "dialgoPause", "panel-medium", {460, 420}, "Paused");
  g->dialgoPause = pause;
  textButton(pause, "resume", "btn-wide-green", "Resume", {0, 40}, {280, 96}, clicked(g, [g] { g->resumeGame(); }));
  iconButton(pause, "home", "btn-round-blue", "icon-home", {-130, -100}, 84, clicked(g, [g] { g->toHome(); }));
  iconButton(pause, "levels", "btn-round-blue", "icon-levels", {0, -100}, 84, clicked(g, [g] { g->toLevelScreen(); }));
  iconButton(pause, "replay", "btn-round-blue", "icon-replay", {130, -100}, 84, clicked(g, [g] { g->replay(); }));

  GameObject* lost = dialog(canvas, "dialogGameOver", "panel-medium", {460, 420}, "Out of luck");
  g->dialogGameOver = lost;
  image(lost, "wilted", "icon-wilted", {-120, 40}, {130, 130});
  label(lost, "why", "The sprouts stay dry.", {60, 40}, 26, {240, 90}, ui::kInk, {0, 0, 0, 0});
  textButton(lost, "retry", "btn-wide-orange", "Try again", {0, -70}, {280, 96}, clicked(g, [g] { g->replay(); }));
  iconButton(lost, "home", "btn-round-blue", "icon-home", {-150, -160}, 70, clicked(g, [g] { g->toHome(); }));
  iconButton(lost, "levels", "btn-round-blue", "icon-levels", {150, -160}, 70, clicked(g, [g] { g->toLevelScreen(); }));

  GameObject* notice = dialog(canvas, "dialogNewFunction", "panel-small", {440, 260}, "");
  g->dialogNewFunction = notice;
  g->textDialogNewFunction = label(notice, "text", "", {0, 50}, 32, {380, 80}, ui::kInk, {0, 0, 0, 0})->gameObject();
  textButton(notice, "ok", "btn-wide-green", "OK", {0, -56}, {220, 84},
             clicked(g, [g] { g->closeDialogFunctionAndCountTime(); }));

  // Tutorials pop open through their own animation, over a dimmer that is
  // there in full from the first frame; one child per tutorial.
  GameObject* tut = ui::group(canvas, "dialogTutorial", {0, 0}, false);
  g->dialogTutorial = tut;
  ui::dimmer(tut);
  GameObject* card = ui::group(tut, "card");
  auto* popup = tut->addComponent<UIScaleAnimation>();
  popup->popupTarget = card;
  image(card, "panel", "panel-medium", {0, 0}, {460, 520}, true);
  struct Tutorial {
    const char* name;
    const char* title;
    const char* picture;
    const char* text;
  };
  const Tutorial tutorials[] = {
      {"Level1-8Tutorial", "Pumps and purifiers", nullptr,
       "A pump dyes the water it passes. A purifier of its colour makes it clean again for the sprouts."},
      {"Level1-19Tutorial", "Doors", "tutorial-doors",
       "Water that reaches one door comes out of every door. Their fans turn while they hold water."},
      {"Level3-1Tutorial", "Section 3", "tutorial-sections",
       "The oasis levels are the garden's puzzles again. Your progress here counts for this section."},
      {"Level4-1Tutorial", "Section 4", "tutorial-sections",
       "The mountain lake is the last section. Play every level once more and fill the lake."},
  };
  for (const auto& t : tutorials) {
    GameObject* body = ui::group(card, t.name, {0, 0}, false);
    image(body, "ribbon", "ribbon", {0, 240}, {400, 110});
    label(body, "title", t.title, {0, 248}, std::string(t.title).size() > 12 ? 29 : 34, {360, 60});
    if (t.picture) {
      image(body, "picture", t.picture, {0, 96}, {300, 168});
    } else {
      pumpPicture(body);
    }
    label(body, "text", t.text, {0, -56}, 24, {390, 124}, ui::kInk, {0, 0, 0, 0});
  }
  textButton(card, "close", "btn-wide-green", "Got it", {0, -200}, {240, 80}, clicked(g, [g] { g->closeTutorial(); }));
}

}  // namespace

vec2 cellScreenPoint(int cell) {
  // The camera shows one unit per pixel, looking down with +z up the screen.
  const vec3 at = cellPosition(cell) * kBoardScale + vec3(0, 0, kBoardOffset);
  return {kScreenSize.x / 2 + at.x, kScreenSize.y / 2 - at.z};
}

void buildPlayScene(Engine& engine) {
  GameObject* camObj = engine.createObject("Main Camera");
  camObj->setLocalPosition({0, 1000, 0});
  camObj->setLocalEulerAngles({90, 0, 0});
  auto* cam = camObj->addComponent<Camera>();
  cam->orthographicSize = 480;
  cam->background = Color::rgb(46, 94, 62);

  ui::worldPicture(engine, "background", "board-bg", {0, -20, 0}, kScreenSize);

  // The level table is rebuilt whenever the play screen starts.
  engine.createObject("MapHandler")->addComponent<MapHandler>();
  engine.createObject("AnalyticsManager")->addComponent<AnalyticsManager>();

  auto* g = ui::boardSetup<GameScript>(engine, "Board", "GameScript", {0, 0, kBoardOffset}, kBoardScale);
  g->keepsPlayInProgress = true;
  GameObject* controller = g->gameObject();
  // Click, win and game-over sources, in this order, then the others.
  controller->addComponent<AudioSource>()->clip = "click";
  controller->addComponent<AudioSource>()->clip = "win";
  controller->addComponent<AudioSource>()->clip = "game-over";
  g->water_flow = controller->addComponent<AudioSource>();
  g->water_flow->clip = "water-flow";
  g->rot_move = controller->addComponent<AudioSource>();
  g->rot_sound = "tile-turn";
  g->stars_sound_clip = "star";

  GameObject* canvas = ui::canvas(engine, "Canvas");
  // Top: the level banner and the moves or time label.
  image(canvas, "banner", "ui-banner", {0, 428}, {320, 84});
  g->currentLevelText = label(canvas, "currentLevelText", "Level 1", {0, 432}, 36, {280, 60})->gameObject();
  g->currentLevelText->addComponent<TwoLineFit>();
  GameObject* limit = image(canvas, "limit", "ui-moves", {0, 354}, {220, 64})->gameObject();
  g->lblRotateCount = label(limit, "lblRotateCount", "", {0, 2}, 28, {200, 50});

  // Bottom: the play panel's buttons, or the first-run tutorial panel instead.
  GameObject* play = ui::group(canvas, "gameplay_panel", {0, -424});
  g->gameplay_panel = play;
  struct ButtonDef {
    const char* name;
    const char* plate;
    const char* icon;
    std::function<void()> fn;
  };
  const ButtonDef buttons[] = {
      {"pause", "btn-round-orange", "icon-pause", [g] { g->pauseGame(); }},
      {"replay", "btn-round-green", "icon-replay", [g] { g->replay(); }},
      {"skip", "btn-round-green", "icon-skip", [g] { g->skip_level(); }},
      {"sound", "buuton-sound-1", "", [g] { g->changeSoundState(); }},
      {"share", "btn-round-blue", "icon-share", [g] { g->shareScreenShot(); }},
  };
  for (int i = 0; i < 5; ++i) {
    const ButtonDef& s = buttons[i];
    auto b = iconButton(play, s.name, s.plate, s.icon, {-200.0f + 100.0f * float(i), 0}, 84, clicked(g, s.fn));
    g->gameplay_btns.push_back(b.button);
    if (std::string(s.name) == "skip") g->skipbtn = b.button;
    if (std::string(s.name) == "sound") g->buttonSound = b.object;
  }
  play->addComponent<ui::EnableHook>()->onEnabled = [g] { g->checkSoundState(); };

  // Undo and hint beside the banner, out of the tutorial panel's way.
  auto* controls = engine.createObject("PlayControls")->addComponent<PlayControls>();
  controls->game = g;
  auto* panelKeys = engine.createObject("ButtonFocus")->addComponent<ButtonFocus>();
  panelKeys->activeWhen = [controls] { return controls->panelOpen() && !NameEntry::typing(); };
  panelKeys->handlesEscape = false;  // Esc pauses and resumes here
  auto undo = iconButton(canvas, "undo", "btn-round-green", "icon-undo", {-222, 428}, 72, clicked(g, [g] { g->undoTurn(); }));
  auto hint = iconButton(canvas, "hint", "btn-round-orange", "icon-hint", {222, 428}, 72,
                         clicked(g, [controls] { controls->hint(); }));
  // A price, not a purse: "Hint 200" and the coin it is paid in.
  GameObject* price = ui::group(hint.object, "price", {-14, -52});
  label(price, "cost", "Hint " + std::to_string(aids::kHintCost), {-10, 0}, 19, {84, 28});
  image(price, "coin", "coin", {42, 0}, {22, 22});
  g->gameplay_btns.push_back(undo.button);
  g->gameplay_btns.push_back(hint.button);

  // It takes the button row's place, so it never covers the board either.
  GameObject* tutorial = ui::group(canvas, "tutorial_panel", {0, -426}, false);
  g->tutorial_panel = tutorial;
  image(tutorial, "panel", "panel-small", {0, 0}, {460, 96});
  image(tutorial, "hand", "tutorial-hand", {-172, 4}, {56, 66});
  ui::gestures(label(tutorial, "text", "Tap a tile to turn it.\nBring water to every sprout!", {26, 2}, 22, {330, 60},
                     ui::kInk, {0, 0, 0, 0}),
               "Tap a tile to turn it.\nBring water to every sprout!",
               "Click a tile to turn it.\nBring water to every sprout!");

  // Wet sprouts against all of them, beside the moves plate.
  GameObject* sprouts = ui::group(canvas, "sprouts", {-200, 352});
  image(sprouts, "icon", "sprout-fresh", {-50, 2}, {30, 30});
  auto* count = sprouts->addComponent<SproutCount>();
  count->game = g;
  count->text = label(sprouts, "count", "", {33, 0}, 18, {130, 28});
  count->text->align = TextAlign::Left;

  // Messages, such as where a shared picture was saved: under the dialogs,
  // which take them away when they open.
  g->shareNotice = ui::toast(canvas, {0, 260}, 22);
  g->shareNotice->gameObject()->addComponent<CloseUnderDialogs>()->controls = controls;

  buildPanels(canvas, g);
  buildCompletionPanel(canvas, g);
  if (scores::serviceConfigured()) buildBoardOffer(canvas, g);
}

}  // namespace rillmark::app
