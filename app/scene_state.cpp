#include "app/scene_state.h"

#include "app/board_view.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "core/board_state.h"
#include "core/game_script.h"
#include "core/soil.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/json.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/render.h"
#include "platform/scenes.h"
#include "screens/level_script.h"
#include "widgets/ui_scale_animation.h"

namespace rillmark::app {
namespace {

const char* boolean(bool b) { return b ? "true" : "false"; }

std::string number(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", double(std::round(v * 10) / 10));
  return buf;
}

std::string point(vec2 p) { return "[" + number(p.x) + ", " + number(p.y) + "]"; }

// A dialog is an object that carries its own full-screen dimmer.
bool isOpenPanel(const GameObject& o) {
  if (!o.activeInHierarchy()) return false;
  const GameObject* dim = o.find("dim");
  return dim && dim->activeSelf();
}

void visitCanvases(Engine& engine, const std::function<void(GameObject&)>& fn) {
  for (size_t i = 0; i < engine.root().childCount(); ++i) {
    GameObject* top = engine.root().child(i);
    if (top->getComponent<Canvas>() && !top->destroying()) top->visit(fn);
  }
}

std::string labelText(const GameObject* o) {
  const Label* l = o ? o->getComponent<Label>() : nullptr;
  return l ? l->text : std::string();
}

// Where the tile's tap hexagon shows on screen, in logical pixels.
std::string screenPlace(Engine& engine, const Soil& s) {
  Camera* cam = Camera::main(engine);
  auto* hex = s.gameObject()->getComponent<HexCollider>();
  if (!cam || !hex) return ", \"centre\": null, \"corners\": null";
  const vec2 screen = engine.input().screenSize();
  auto toScreen = [&](vec3 w) {
    auto p = cam->worldToScreen(w, screen);
    return p ? vec2(p->x, p->y) : vec2(NAN, NAN);
  };
  std::string corners = "[";
  const auto world = hex->worldCorners();
  for (size_t k = 0; k < world.size(); ++k) corners += (k ? ", " : "") + point(toScreen(world[k]));
  const vec3 centre = vec3(hex->frame() * vec4(hex->center, 1));
  return std::string(", \"pinned\": ") + boolean(s.pinned) + ", \"centre\": " + point(toScreen(centre)) +
         ", \"corners\": " + corners + "]";
}

std::string playState(Engine& engine, GameScript& g) {
  const int level = GameScript::selectedLevel;
  std::string o;
  o += ",\n \"level\": " + std::to_string(level + 1);
  o += ",\n \"banner\": " + json::jsonQuote(labelText(g.currentLevelText));
  o += ",\n \"moves\": " + (GameScript::hasRotateCount ? std::to_string(GameScript::rotateCount) : "null");
  o += ",\n \"seconds\": " + (GameScript::hasTimeRequire ? std::to_string(GameScript::timeRequire) : "null");
  o += std::string(",\n \"complete\": ") + boolean(GameScript::isComplete);
  o += std::string(",\n \"lost\": ") + boolean(GameScript::isGameOver);
  o += ",\n \"board\": {\"finished\": " + std::string(boolean(g.isFinish)) + ",\n  \"cells\": [";
  for (int i = 0; i < int(g.soilList.size()); ++i) {
    Soil* s = g.soilAt(i);
    const bool shown = s && s->gameObject()->activeInHierarchy();
    o += (i ? ",\n   " : "\n   ") + cellStateJson(g, level, i, shown ? screenPlace(engine, *s) : std::string());
  }
  return o + "]}";
}

}  // namespace

std::string sceneStateJson(Engine& engine) {
  std::vector<std::string> panels;
  std::string toast;
  visitCanvases(engine, [&](GameObject& o) {
    if (isOpenPanel(o)) panels.push_back(o.name);
    if (auto* t = o.getComponent<ToastMessage>(); t && t->msg && t->msg->activeInHierarchy())
      toast = labelText(t->msg);
  });
  // The first-play hint at the foot of the play screen is a panel without a dimmer.
  if (GameScript* g = GameScript::instance; g && g->tutorial_panel && g->tutorial_panel->activeInHierarchy())
    panels.insert(panels.begin(), g->tutorial_panel->name);
  std::string names = "[";
  for (size_t k = 0; k < panels.size(); ++k) names += (k ? ", " : "") + json::jsonQuote(panels[k]);
  std::string o = "{\"scene\": " + json::jsonQuote(engine.scenes().activeName());
  o += ",\n \"panel\": " + (panels.empty() ? std::string("null") : json::jsonQuote(panels.back()));
  o += ",\n \"panels\": " + names + "]";
  o += ",\n \"toast\": " + (toast.empty() ? std::string("null") : json::jsonQuote(toast));
  o += ",\n \"coins\": " + std::to_string(Prefs::getInt("coins", 0));
  o += ",\n \"section\": " + std::to_string(LevelScript::sectionID);
  if (GameScript* g = GameScript::instance; g && g->gameObject() && !g->gameObject()->destroying())
    o += playState(engine, *g);
  o += boardStateJson(engine);
  return o + "}\n";
}

}  // namespace rillmark::app
