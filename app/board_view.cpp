#include "app/board_view.h"

#include <algorithm>

#include "app/ui_kit.h"
#include "online/board_client.h"
#include "online/score_queue.h"
#include "online/server_comunication.h"
#include "platform/input.h"
#include "platform/json.h"

namespace rillmark::app {
namespace {

using ui::image;
using ui::label;
using ui::textButton;

const Color kNoOutline{0, 0, 0, 0};
const Color kOwn = Color::rgb(214, 58, 28);
const Color kRefusal = Color::rgb(196, 40, 20);

constexpr float kRowTop = 214;
constexpr float kRowPitch = 42;
constexpr float kOwnRowY = -216;

std::string ordinal(int64_t n) {
  const int64_t tens = n % 100, ones = n % 10;
  const char* suffix = tens >= 11 && tens <= 13 ? "th" : ones == 1 ? "st" : ones == 2 ? "nd" : ones == 3 ? "rd" : "th";
  return std::to_string(n) + suffix;
}

bool shown(const GameObject* o) { return o && o->activeInHierarchy(); }

std::string trimmedName(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

const NameEntry* typingEntry = nullptr;

}  // namespace

// ---- The board

void BoardPanel::open(BoardKind kind, bool afterSend) {
  kind_ = kind;
  date_ = day ? day() : std::string();
  name_ = scores::storedName();  // read once: the panel asks every frame
  waiting_ = afterSend;
  waitUntil_ = engine().time() + kSendWait;
  if (afterSend) {
    scores::queue().retryNow();
    boards::cache().forget();
  }
  gameObject()->setActive(true);
  fill();
}

void BoardPanel::close() { gameObject()->setActive(false); }

bool BoardPanel::busy() const { return waiting_ || loading_; }

void BoardPanel::update() { fill(); }

void BoardPanel::fill() {
  const double now = engine().time();
  const std::string& name = name_;
  if (title) title->text = kind_ == BoardKind::Daily ? "Today's board" : "Best depths";
  if (switchCaption) switchCaption->text = kind_ == BoardKind::Daily ? "Endless" : "Today";
  for (auto& row : cells)
    for (Label* l : row)
      if (l) l->text.clear();
  if (waiting_) {
    // The player's plays go first: the board is read once they are stored.
    if (scores::queue().size() > 0 && now < waitUntil_) {
      loading_ = false;
      if (status) status->text = "Sending your play...";
      if (subtitle) subtitle->text.clear();
      return;
    }
    waiting_ = false;
    boards::cache().forget();
  }
  const boards::BoardCache::View v =
      kind_ == BoardKind::Daily ? boards::cache().daily(date_, now) : boards::cache().endless(now);
  loading_ = v.loading;
  const boards::Board* b = v.board;
  if (subtitle) {
    subtitle->text.clear();
    if (b && kind_ == BoardKind::Daily)
      subtitle->text = date_ + " · " + std::to_string(b->finishers) + " finished";
    if (b && kind_ == BoardKind::Endless) subtitle->text = "The deepest runs of every player";
  }
  const boards::Row* own = b && !name.empty() ? boards::find(*b, name) : nullptr;
  if (status) {
    if (!b) {
      status->text = v.error.empty() ? "Loading the board..." : v.error;
    } else if (!v.error.empty()) {
      status->text = v.error;  // what is shown is the last board read
    } else if (b->top.empty()) {
      status->text = kind_ == BoardKind::Daily ? "Nobody has finished today's level yet." : "Nobody is on the board yet.";
    } else if (own) {
      status->text = kind_ == BoardKind::Daily ? "You are " + ordinal(own->rank) + " of " + std::to_string(b->finishers) + " today"
                                                : "Your best run is " + ordinal(own->rank);
    } else if (!name.empty()) {
      status->text = kind_ == BoardKind::Daily ? "Your play is not on this board yet." : "Your runs are not on this board yet.";
    } else {
      status->text = kind_ == BoardKind::Daily ? "Finish today's daily to join this board."
                                                : "Go deep in the endless run to join it.";
    }
  }
  if (!b) return;
  auto put = [&](size_t at, const boards::Row& r) {
    auto& row = cells[at];
    const bool mine = &r == own;
    const std::string texts[4] = {
        std::to_string(r.rank), r.name,
        kind_ == BoardKind::Daily ? std::to_string(r.taps) + (r.taps == 1 ? " tap" : " taps") : "depth " + std::to_string(r.depth),
        kind_ == BoardKind::Daily ? boards::playTime(r.timeMs) : std::string()};
    for (size_t k = 0; k < 4; ++k) {
      if (!row[k]) continue;
      row[k]->text = texts[k];
      row[k]->color = mine ? kOwn : ui::kInk;
    }
  };
  const size_t n = std::min<size_t>(kRows, b->top.size());
  for (size_t i = 0; i < n; ++i) put(i, b->top[i]);
  if (own && size_t(own - b->top.data()) >= n) put(kRows, *own);
}

void BoardPanel::remap(const RefMap& m) {
  m(title);
  m(subtitle);
  m(status);
  m(switchCaption);
  for (auto& row : cells)
    for (Label*& l : row) m(l);
}

std::string BoardPanel::stateJson() const {
  auto text = [](const Label* l) { return json::jsonQuote(l ? l->text : std::string()); };
  std::string rows = "[";
  for (size_t i = 0; i < cells.size(); ++i) {
    if (!cells[i][1] || cells[i][1]->text.empty()) continue;
    rows += std::string(rows.size() > 1 ? ",\n   " : "\n   ") + "{\"rank\": " + text(cells[i][0]) +
            ", \"name\": " + text(cells[i][1]) + ", \"score\": " + text(cells[i][2]) + ", \"time\": " + text(cells[i][3]) +
            ", \"own\": " + (cells[i][1]->color == kOwn ? "true" : "false") + "}";
  }
  return std::string("{\"kind\": ") + (kind_ == BoardKind::Daily ? "\"daily\"" : "\"endless\"") +
         ", \"date\": " + json::jsonQuote(date_) + ", \"title\": " + text(title) + ", \"subtitle\": " + text(subtitle) +
         ", \"status\": " + text(status) + ",\n  \"rows\": " + rows + "]}";
}

// ---- The name entry

bool NameEntry::typing() { return typingEntry && shown(typingEntry->gameObject()); }

void NameEntry::open() {
  gameObject()->setActive(true);
  if (field) {
    field->focused = true;
    shift_ = field->text.empty();
  }
  if (message) message->text.clear();
  showShift();
}

void NameEntry::close() {
  if (field) field->focused = false;
  gameObject()->setActive(false);
}

void NameEntry::onEnable() {
  typingEntry = this;
  okHandler_ = ServerComunication::onSetUserName.add([this] {
    if (!sending_) return;
    answered_ = true;
    sending_ = false;
    close();
    if (onRegistered) onRegistered();
  });
  failHandler_ = ServerComunication::onSetUserNameFailed.add([this] {
    if (!sending_) return;
    answered_ = true;
    sending_ = false;
    const std::string& why = ServerComunication::userNameResult;
    if (message) message->text = why.empty() ? "The board did not take that name." : why;
    if (field) field->focused = true;
  });
}

void NameEntry::onDisable() {
  ServerComunication::onSetUserName.remove(okHandler_);
  ServerComunication::onSetUserNameFailed.remove(failHandler_);
  if (typingEntry == this) typingEntry = nullptr;
}

void NameEntry::submit() {
  if (sending_ || !field) return;
  const std::string name = trimmedName(field->text);
  field->text = name;
  sending_ = true;
  answered_ = false;
  ServerComunication::userNameResult.clear();
  if (message) message->text = "Sending...";
  startTask(send(name));
}

Task NameEntry::send(std::string name) {
  co_await ServerComunication::setUserName(std::move(name));
  if (answered_) co_return;
  // A request that got no answer raises neither event.
  sending_ = false;
  if (message) message->text = "No connection to the board. Try again in a moment.";
  if (field) field->focused = true;
}

void NameEntry::press(const std::string& key) {
  if (!field || sending_) return;
  field->focused = true;
  if (key == "shift") {
    shift_ = !shift_;
  } else if (key == "delete") {
    size_t n = field->text.size();
    if (n == 0) return;
    --n;
    while (n > 0 && (static_cast<unsigned char>(field->text[n]) & 0xC0) == 0x80) --n;
    field->text.erase(n);
    shift_ = field->text.empty();
  } else if (field->text.size() + key.size() <= field->maxLength) {
    std::string k = key;
    if (shift_ && k.size() == 1 && k[0] >= 'a' && k[0] <= 'z') k[0] = char(k[0] - 'a' + 'A');
    field->text += k;
    // One capital, as a phone's keyboard gives; again after a space.
    shift_ = k == " ";
  }
  showShift();
}

void NameEntry::showShift() {
  for (Label* l : letterKeys) {
    if (!l || l->text.size() != 1) continue;
    const char c = l->text[0];
    if (shift_ && c >= 'a' && c <= 'z') l->text[0] = char(c - 'a' + 'A');
    if (!shift_ && c >= 'A' && c <= 'Z') l->text[0] = char(c - 'A' + 'a');
  }
}

void NameEntry::update() {
  // Fingers get keys on the screen; a mouse means a keyboard at hand.
  if (keyboard) keyboard->setActive(engine().input().pointerDevice() == PointerDevice::Touch);
  const Input& in = engine().input();
  if (in.getKeyDown(KeyCode::Escape) && !sending_) close();
}

void NameEntry::remap(const RefMap& m) {
  m(field);
  m(message);
  m(keyboard);
  for (Label*& l : letterKeys) m(l);
}

std::string NameEntry::stateJson() const {
  return std::string("{\"text\": ") + json::jsonQuote(field ? field->text : std::string()) +
         ", \"message\": " + json::jsonQuote(message ? message->text : std::string()) +
         ", \"keyboard\": " + (shown(keyboard) ? "true" : "false") + ", \"sending\": " + (sending_ ? "true" : "false") +
         "}";
}

// ---- Building

BoardPanel* buildBoardPanel(GameObject* canvas, std::function<void()> play) {
  GameObject* d = ui::group(canvas, "boardPanel", {0, 0}, false);
  ui::dimmer(d, 0.6f);
  image(d, "panel", "panel-large", {0, -10}, {480, 790}, true);
  image(d, "ribbon", "ribbon", {0, 372}, {400, 110});
  auto* p = d->addComponent<BoardPanel>();
  p->title = label(d, "title", "Today's board", {0, 380}, 32, {360, 56});
  p->subtitle = label(d, "subtitle", "", {0, 306}, 19, {420, 30}, ui::kInk, kNoOutline);
  p->status = label(d, "status", "", {0, 266}, 22, {430, 56}, ui::kInk, kNoOutline);
  for (int i = 0; i <= BoardPanel::kRows; ++i) {
    const float y = i < BoardPanel::kRows ? kRowTop - kRowPitch * float(i) : kOwnRowY;
    GameObject* row = ui::group(d, "row" + std::to_string(i), {0, y});
    auto& c = p->cells[size_t(i)];
    c[0] = label(row, "rank", "", {-182, 0}, 21, {54, 34}, ui::kInk, kNoOutline);
    c[1] = label(row, "name", "", {-40, 0}, 21, {220, 34}, ui::kInk, kNoOutline);
    c[1]->align = TextAlign::Left;
    c[2] = label(row, "score", "", {100, 0}, 19, {96, 34}, ui::kInk, kNoOutline);
    c[3] = label(row, "time", "", {174, 0}, 19, {60, 34}, ui::kInk, kNoOutline);
  }
  ui::iconButton(d, "close", "btn-round-orange", "icon-close", {198, 340}, 64, [p] { p->close(); });
  const float switchX = play ? 112 : 0;
  if (play) textButton(d, "play", "btn-wide-green", "Play", {-106, -322}, {200, 84}, std::move(play));
  auto sw = textButton(d, "switch", "btn-wide-orange", "Endless", {switchX, -322}, {196, 76}, [p] { p->toggleKind(); });
  p->switchCaption = sw.caption;
  return p;
}

NameEntry* buildNameEntry(GameObject* canvas) {
  GameObject* d = ui::group(canvas, "nameEntry", {0, 0}, false);
  ui::dimmer(d, 0.6f);
  image(d, "panel", "panel-medium", {0, 262}, {480, 350}, true);
  image(d, "ribbon", "ribbon", {0, 424}, {400, 100});
  label(d, "title", "Your name", {0, 431}, 32, {340, 56});
  auto* e = d->addComponent<NameEntry>();
  label(d, "hint", "3 to 20 letters, digits, spaces, - or _", {0, 360}, 18, {420, 30}, ui::kInk, kNoOutline);
  image(d, "fieldPlate", "ui-banner", {0, 304}, {400, 76}, true);
  auto* field = d->find("fieldPlate")->addComponent<TextField>();
  field->maxLength = 48;
  field->placeholder = "Your name";
  field->label = label(d->find("fieldPlate"), "text", "", {0, 2}, 30, {360, 50});
  e->field = field;
  e->message = label(d, "message", "", {0, 232}, 20, {430, 56}, kRefusal, kNoOutline);
  ui::iconButton(d, "cancel", "btn-round-orange", "icon-close", {-162, 152}, 70, [e] { e->close(); });
  textButton(d, "ok", "btn-wide-green", "Save name", {52, 152}, {260, 80}, [e] { e->submit(); });
  field->onEndEdit = [e](const std::string&) { e->submit(); };

  // The on-screen keyboard, below the entry: ten keys a row.
  GameObject* kb = ui::group(d, "keyboard", {0, -262});
  e->keyboard = kb;
  image(kb, "plate", "panel-small", {0, 0}, {536, 420}, true);
  constexpr float kPitch = 52, kKeyW = 48, kKeyH = 70;
  const float x0 = -kPitch * 4.5f;  // the first key's centre
  auto at = [x0](float key) { return x0 + kPitch * key; };
  const char* rows[] = {"1234567890", "qwertyuiop", "asdfghjkl-", "zxcvbnm_"};
  for (int r = 0; r < 4; ++r) {
    const std::string keys = rows[r];
    const float y = 162 - 80 * float(r);
    for (size_t k = 0; k < keys.size(); ++k) {
      const std::string ch(1, keys[k]);
      auto key = textButton(kb, "key" + ch, "btn-wide-grey", ch, {at(float(k)), y}, {kKeyW, kKeyH},
                            [e, ch] { e->press(ch); });
      key.caption->fontSize = 28;
      key.caption->size = {kKeyW, 44};
      e->letterKeys.push_back(key.caption);
    }
  }
  // The last row of letters ends in a wide delete key.
  auto del = textButton(kb, "keyDelete", "btn-wide-orange", "Delete", {at(8.5f), 162 - 80 * 3}, {kPitch * 2 - 4, kKeyH},
                        [e] { e->press("delete"); });
  del.caption->fontSize = 20;
  auto shift = textButton(kb, "keyShift", "btn-wide-grey", "Aa", {at(1), -158}, {kPitch * 3 - 4, kKeyH},
                          [e] { e->press("shift"); });
  shift.caption->fontSize = 24;
  auto space = textButton(kb, "keySpace", "btn-wide-grey", "space", {at(5), -158}, {kPitch * 5 - 4, kKeyH},
                          [e] { e->press(" "); });
  space.caption->fontSize = 22;
  auto done = textButton(kb, "keyDone", "btn-wide-green", "OK", {at(8.5f), -158}, {kPitch * 2 - 4, kKeyH},
                         [e] { e->submit(); });
  done.caption->fontSize = 24;
  return e;
}

std::string boardStateJson(Engine& engine) {
  std::string out;
  for (size_t i = 0; i < engine.root().childCount(); ++i) {
    GameObject* top = engine.root().child(i);
    if (!top->getComponent<Canvas>() || top->destroying()) continue;
    top->visit([&](GameObject& o) {
      if (!o.activeInHierarchy()) return;
      if (o.name == "boardOffer")
        if (const GameObject* c = o.find("button/caption"))
          if (const auto* l = c->getComponent<Label>(); l && c->activeInHierarchy())
            out += ",\n \"boardOffer\": " + json::jsonQuote(l->text);
      if (auto* b = o.getComponent<BoardPanel>()) out += ",\n \"scoreBoard\": " + b->stateJson();
      if (auto* n = o.getComponent<NameEntry>()) out += ",\n \"nameEntry\": " + n->stateJson();
    });
  }
  return out;
}

}  // namespace rillmark::app
