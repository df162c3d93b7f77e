// render and the contact sheet: levels drawn by the play screen's own scene and
// the desktop renderer, offscreen.
#include "tools/levels/render.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "app/game_scenes.h"
#include "app/play_scene.h"
#include "core/game_script.h"
#include "core/map_handler.h"
#include "core/soil.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/render.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_png.h"
#include "tools/levels/game_board.h"

namespace rillmark::levels {

struct Drawer::Impl {
  std::unique_ptr<SdlBackend> backend;
};

Drawer::Drawer() : impl_(std::make_unique<Impl>()) {
  // Offscreen unless the caller chose a driver.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  SdlBackend::Options o;
  o.contentDir = app::contentDir();
  o.hidden = true;
  impl_->backend = std::make_unique<SdlBackend>(o);
  if (!impl_->backend->ok()) impl_->backend.reset();
}

Drawer::~Drawer() = default;

bool Drawer::ok() const { return impl_->backend != nullptr; }

std::optional<Drawer::Frame> Drawer::draw(const LevelSource& source, const Taps* solved, const std::string& png,
                                          std::string& error) {
  if (!ok()) {
    error = "no renderer could be opened";
    return std::nullopt;
  }
  const int slot = source.number > 0 ? source.number - 1 : 0;
  auto doc = json::parse(source.text, &error);
  if (!doc) {
    error = "not valid JSON: " + error;
    return std::nullopt;
  }
  Engine engine;
  app::buildPlayScene(engine);
  // The table holds just the document asked for: a downloaded copy must not win.
  if (GameObject* loader = engine.findObject("MapHandler")) loader->setActive(false);
  MapHandler::jsonMapList.assign(kLevelCount, std::nullopt);
  MapHandler::jsonMapList[size_t(slot)] = std::move(doc);
  GameScript::selectedLevel = slot;
  // As a returning player sees it: the level's own label, no first-play hints.
  // The tool never opens a store, so these stay in memory.
  Prefs::setInt("Levels", slot);
  Prefs::setInt("tutorial", 1);
  GameScript::resetLevelState();
  engine.runFor(0.3);  // the build and the first evaluation
  // The board is what the tool shows: notices and tutorials are put away, as the
  // player's OK would, but without starting a countdown.
  if (GameScript* game = GameScript::instance) {
    if (game->dialogNewFunction) game->dialogNewFunction->setActive(false);
    game->closeTutorial();
  }
  if (solved) {
    for (int cell : tapOrder(*solved)) {
      if (!GameScript::instance) break;
      if (Soil* s = GameScript::instance->soilAt(cell)) s->rotate();
      engine.runFor(1.05);
    }
  }
  // Water fills and effects settle; a solved board is caught before its
  // completion panel opens over it.
  engine.runFor(solved ? 1.2 : 2.5);
  impl_->backend->render(engine);
  if (!impl_->backend->capture(png)) {
    error = "could not write " + png;
    return std::nullopt;
  }
  // The board's extent on screen, from the corner cells.
  Frame f{0, 0, int(kScreenSize.x), int(kScreenSize.y)};
  Camera* cam = Camera::main(engine);
  GameScript* game = GameScript::instance;
  if (cam && game && game->parentObject) {
    float top = kScreenSize.y, bottom = 0;
    for (int cell : {0, 1, 30, 32}) {
      const vec3 p = game->parentObject->transformPoint(cellPosition(cell));
      if (auto s = cam->worldToScreen(p, kScreenSize)) {
        top = std::min(top, s->y);
        bottom = std::max(bottom, s->y);
      }
    }
    const int margin = 80;
    f.y = std::max(0, int(top) - margin);
    f.h = std::min(int(kScreenSize.y), int(bottom) + margin) - f.y;
  }
  return f;
}

bool writeContactSheet(const std::vector<SheetEntry>& entries, const std::string& png, std::string& error,
                       int cols) {
  if (entries.empty()) {
    error = "nothing to put on the sheet";
    return false;
  }
  const int cellW = 216;
  int frameH = 0, frameW = 0;
  std::vector<SDL_Surface*> shots;
  for (const auto& e : entries) {
    SDL_Surface* s = IMG_Load(e.png.c_str());
    if (!s) {
      error = "cannot read " + e.png + ": " + IMG_GetError();
      for (auto* t : shots) SDL_FreeSurface(t);
      return false;
    }
    shots.push_back(s);
    frameW = std::max(frameW, e.frame.w);
    frameH = std::max(frameH, e.frame.h);
  }
  const int cellH = frameH * cellW / std::max(1, frameW) + 30;
  const int rows = int(entries.size() + cols - 1) / cols;
  SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, cols * cellW, rows * cellH, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(sheet, nullptr, SDL_MapRGBA(sheet->format, 24, 40, 30, 255));
  const bool fonts = TTF_WasInit() || TTF_Init() == 0;
  TTF_Font* font = fonts ? TTF_OpenFont((app::contentDir() + "/fonts/Comfortaa-Bold.ttf").c_str(), 18) : nullptr;
  for (size_t k = 0; k < entries.size(); ++k) {
    const auto& e = entries[k];
    SDL_Rect src{e.frame.x, e.frame.y, e.frame.w, e.frame.h};
    SDL_Rect dst{int(k % cols) * cellW, int(k / cols) * cellH + 28, cellW, e.frame.h * cellW / std::max(1, e.frame.w)};
    SDL_BlitScaled(shots[k], &src, sheet, &dst);
    if (font) {
      if (SDL_Surface* t = TTF_RenderUTF8_Blended(font, e.label.c_str(), SDL_Color{240, 240, 220, 255})) {
        SDL_Rect at{dst.x + 8, dst.y - 24, t->w, t->h};
        SDL_BlitSurface(t, nullptr, sheet, &at);
        SDL_FreeSurface(t);
      }
    }
  }
  if (font) TTF_CloseFont(font);
  for (auto* s : shots) SDL_FreeSurface(s);
  std::string why;
  const bool saved = sdl::savePng(sheet, png, why);
  if (!saved) error = "cannot write " + png + (why.empty() ? "" : ": " + why);
  SDL_FreeSurface(sheet);
  return saved;
}

}  // namespace rillmark::levels
