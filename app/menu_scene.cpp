#include "app/menu_scene.h"

#include "app/board_view.h"
#include "app/ui_kit.h"
#include "core/map_handler.h"
#include "online/score_queue.h"
#include "platform/device.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "presentation/coins.h"
#include "screens/dummy_level_generator.h"
#include "screens/menu_script.h"
#include "screens/music_player.h"
#include "screens/scene_changer.h"
#include "screens/screen_parts.h"
#include "screens/setting.h"

namespace rillmark::app {
namespace {

using ui::iconButton;
using ui::image;
using ui::label;
using ui::textButton;

// Handed to the loading panel's SceneChanger as its scene_no, so it has to agree with the play
// screen's place in the scene numbering.
constexpr int kPlaySceneNumber = 4;
// The preview board: framed, between the logo and the buttons; the level's
// tiles are fitted into the frame's inner area.
constexpr float kPreviewScale = 0.42f;
// Measured along world z, which points up the screen because the camera looks straight down.
constexpr float kPreviewCentre = 42;
// The frame is larger than the inner area by 22 units on the left and right and 27 at the top and
// bottom, which keeps the tiles off its border.
constexpr vec2 kPreviewFrame{330, 426};
constexpr vec2 kPreviewInside{286, 372};
constexpr float kPreviewLargest = 0.6f;
const Color kNoOutline{0, 0, 0, 0};

// Every menu control makes the (gated) click sound before it acts.
std::function<void()> clicked(MenuScript* m, std::function<void()> then) {
  // The click comes first because the action may leave the scene. The wrapper owns the action but
  // only points to the menu script, which must live as long as the buttons do.
  return [m, then = std::move(then)] {
    m->playClickSound();
    then();
  };
}

// The board's origin is raised by 28 * 0.42 = 11.76, to z = 53.76, so that its middle rows land on
// the frame's centre at 42. The frame lies at y = -12, below the board at y = 0, and so behind it
// as the camera sees them.
void buildPreview(Engine& engine) {
  ui::worldPicture(engine, "PreviewFrame", "panel-large", {0, -12, kPreviewCentre}, kPreviewFrame, -9);
  // The board's middle row pair sits 28 units below its origin.
  auto* gen = ui::boardSetup<DummyLevelGenerator>(engine, "PreviewBoard", "DummyLevelGenerator",
                                                  {0, 0, kPreviewCentre + 28 * kPreviewScale}, kPreviewScale);
  gen->frameSize = kPreviewInside;
  gen->frameCentre = {0, kPreviewCentre};
  gen->maxScale = kPreviewLargest;
}

// A switch row of the settings panel: the on and off pictures swap.
Button* switchRow(GameObject* panel, const char* name, const char* icon, const char* text, float y,
                  GameObject*& on, GameObject*& off, std::function<void()> toggle) {
  GameObject* row = ui::group(panel, name, {0, y});
  image(row, "plate", "btn-round-blue", {-150, 0}, {72, 72});
  image(row, "icon", icon, {-150, 2}, {44, 44});
  Label* l = label(row, "label", text, {-10, 0}, 32, {180, 50}, ui::kInk, kNoOutline);
  l->align = TextAlign::Left;
  GameObject* sw = ui::group(row, "switch", {140, 0});
  sw->addComponent<RectBox>()->size = {120, 64};
  on = image(sw, "on", "switch-on", {0, 0}, {120, 64})->gameObject();
  off = image(sw, "off", "switch-off", {0, 0}, {120, 64})->gameObject();
  off->setActive(false);
  auto* button = sw->addComponent<Button>();
  button->addListener(std::move(toggle));
  return button;
}

GameObject* buildSettingsPanel(GameObject* canvas, MenuScript* menu) {
  GameObject* panelObj = ui::group(canvas, "setting_panel", {0, 0}, false);
  ui::dimmer(panelObj, 0.6f);
  // Tall enough for five rows; panel and ribbon cover the preview's frame entirely.
  image(panelObj, "panel", "panel-medium", {0, -60}, {460, 580}, true);
  image(panelObj, "ribbon", "ribbon", {0, 240}, {400, 110});
  label(panelObj, "title", "Settings", {0, 248}, 36, {360, 60});
  auto* s = panelObj->addComponent<Setting>();
  // Labelled for what each switch does: all sound, the music, the effect sounds, the rumble.
  switchRow(panelObj, "sound", "icon-sound", "All sound", 130, s->sound_on, s->sound_of,
            clicked(menu, [s] { s->ToggleSound(); }));
  switchRow(panelObj, "backgroundMusic", "icon-music", "Music", 40, s->bgmusic_on, s->bgmusic_of,
            clicked(menu, [s] { s->ToggleBackgroundMusic(); }));
  switchRow(panelObj, "music", "icon-effects", "Effect sounds", -50, s->music_on, s->music_of,
            clicked(menu, [s] { s->ToggleMusic(); }));
  s->vibrate_switch = switchRow(panelObj, "vibrate", "icon-vibrate", "Vibration", -140, s->vibrate_on,
                                s->vibrate_of, clicked(menu, [s] { s->ToggleVibrate(); }));
  GameObject* vibrateRow = panelObj->find("vibrate");
  vibrateRow->find("label")->setLocalPosition({-10, 12, 0});
  s->vibrate_note = label(vibrateRow, "note", "", {-10, -22}, 17, {180, 26}, ui::kInk, kNoOutline);
  s->vibrate_note->align = TextAlign::Left;
  switchRow(panelObj, "quickTurns", "icon-replay", "Quick turns", -230, s->quick_on, s->quick_of,
            clicked(menu, [s] { s->ToggleQuickTurns(); }));
  iconButton(panelObj, "close", "btn-round-orange", "icon-close", {200, 220}, 72,
             clicked(menu, [menu] { menu->setting_panel_of(); }));
  menu->setting_ins = s;
  return panelObj;
}

GameObject* buildLoadingPanel(GameObject* canvas) {
  // Built inactive: its loader starts the first time the panel is shown.
  GameObject* panelObj = ui::group(canvas, "loading_panel", {0, 0}, false);
  ui::dimmer(panelObj, 0.7f);
  image(panelObj, "panel", "panel-small", {0, 0}, {440, 260}, true);
  image(panelObj, "ribbon", "ribbon", {0, 120}, {360, 100});
  label(panelObj, "title", "Loading", {0, 128}, 34, {320, 56});
  label(panelObj, "tip", "Water only flows where two pipe ends meet.", {0, 20}, 24, {360, 80}, ui::kInk,
        kNoOutline);
  image(panelObj, "bar", "loading-bar-bg", {0, -60}, {360, 36});
  Image* fill = image(panelObj, "fill", "loading-bar-fill", {0, -60}, {360, 36});
  // The changer sits on the panel and the bar's animation on the fill picture inside it, so
  // neither starts while the panel is inactive. The callback is what joins them: a full bar calls
  // scene_change.
  auto* changer = panelObj->addComponent<SceneChanger>();
  changer->scene_no = kPlaySceneNumber;
  // The end of the bar's animation lets the waiting play screen in.
  fill->gameObject()->addComponent<FillBar>()->onFilled = [changer] { changer->scene_change(); };
  return panelObj;
}

}  // namespace

// Looks straight down from y = 1000, so x runs across the screen, z runs up it, and a lower y lies
// further back. The projection is orthographic, so height decides what covers what but not how
// large it looks. The colour fills whatever the scene's pictures leave bare.
GameObject* addTopCamera(Engine& engine, int r, int g, int b) {
  GameObject* camObj = engine.createObject("Main Camera");
  camObj->setLocalPosition({0, 1000, 0});
  camObj->setLocalEulerAngles({90, 0, 0});
  auto* cam = camObj->addComponent<Camera>();
  cam->orthographicSize = 480;
  cam->background = Color::rgb(r, g, b);
  return camObj;
}

// The music loops on a source of its own, and MusicPlayer gets a pointer to that source; both sit
// on one object, so they come and go together.
GameObject* addMusicPlayer(Engine& engine) {
  GameObject* o = engine.createObject("MusicPlayer");
  auto* source = o->addComponent<AudioSource>();
  source->clip = "music";
  source->loop = true;
  source->volume = 0.6f;
  o->addComponent<MusicPlayer>()->bg_music = source;
  return o;
}

void buildMenuScene(Engine& engine) {
  addTopCamera(engine, 70, 128, 60);
  addMusicPlayer(engine);
  ui::worldPicture(engine, "background", "menu-bg", {0, -30, 0}, kScreenSize, -20);
  engine.createObject("MapHandler")->addComponent<MapHandler>();
  buildPreview(engine);

  GameObject* menuObj = engine.createObject("MenuScript");
  auto* menu = menuObj->addComponent<MenuScript>();
  menuObj->addComponent<AudioSource>()->clip = "click";

  GameObject* canvas = ui::canvas(engine, "Canvas");
  image(canvas, "logo", "logo", {0, 352}, {352, 160});
  label(canvas, "title", "Rillmark", {0, 296}, 58, {420, 80}, ui::kCream, Color::rgb(30, 70, 110, 240));

  // The coin total, read when the menu opens.
  GameObject* wallet = ui::group(canvas, "Wallet", {-168, 440}, false);
  image(wallet, "plate", "coin-plate", {0, 0}, {180, 56});
  image(wallet, "coin", "coin", {-64, 0}, {46, 46});
  auto* creds = wallet->addComponent<Credentials>();
  creds->coins = label(wallet, "coins", "0", {16, 2}, 26, {110, 44});
  wallet->setActive(true);

  // The level plate goes with the buttons, so the settings panel hides it too.
  GameObject* buttons = ui::group(canvas, "menu_panel");
  menu->menu_panel = buttons;
  image(buttons, "levelPlate", "ui-banner", {0, -206}, {300, 80});
  menu->lvl_no_txt = label(buttons, "lvl_no_txt", "Level 1", {0, -202}, 36, {260, 56});

  textButton(buttons, "play", "btn-wide-green", "Play", {0, -306}, {300, 104},
             clicked(menu, [menu] { menu->playLastLevel(); }));
  auto sections = textButton(buttons, "sections", "btn-wide-orange", "Sections", {-62, -420}, {236, 84},
                             clicked(menu, [menu] { menu->openSectionScene(); }));
  sections.caption->fontSize = 28;
  iconButton(buttons, "replay", "btn-round-blue", "icon-replay", {120, -420}, 82,
             clicked(menu, [menu] { menu->playDemo(); }));
  // Opening the settings also reloads them from the store.
  iconButton(buttons, "settings", "btn-round-blue", "icon-settings", {212, 436}, 76, clicked(menu, [menu] {
               menu->setting_panel_on();
               menu->checkSoundState();
             }));

  // Generated levels: today's, and a run that never ends.
  iconButton(buttons, "daily", "btn-round-orange", "icon-daily", {-212, 350}, 76,
             clicked(menu, [menu] { menu->playDaily(); }));
  menu->dailyText = label(buttons, "dailyText", "Daily", {-212, 300}, 20, {130, 30});
  iconButton(buttons, "endless", "btn-round-orange", "icon-endless", {-212, 226}, 76,
             clicked(menu, [menu] { menu->playEndless(); }));
  menu->endlessText = label(buttons, "endlessText", "Endless", {-212, 176}, 20, {130, 30});

  // The garden: the board's world in three dimensions.
  auto garden = iconButton(buttons, "garden", "btn-round-green", "", {212, 350}, 76,
                           clicked(menu, [&engine] { engine.scenes().load("GardenScene"); }));
  label(garden.object, "caption", "3D", {0, 4}, 30, {70, 44});

  // Where a score service is configured: the day's board, beside the Daily
  // button, which still starts the daily in one tap.
  if (scores::serviceConfigured()) {
    BoardPanel* board = buildBoardPanel(canvas, clicked(menu, [menu] { menu->playDaily(); }));
    board->day = [] { return device::today(); };
    iconButton(buttons, "dailyBoard", "btn-round-blue", "icon-trophy", {-136, 376}, 54,
               clicked(menu, [board] { board->open(BoardKind::Daily); }));
  }

  menu->setting_panel = buildSettingsPanel(canvas, menu);
  menu->loading_panel = buildLoadingPanel(canvas);
}

}  // namespace rillmark::app
