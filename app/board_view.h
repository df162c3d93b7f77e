#pragma once
// The score service's boards on screen: the day's top ten with the player's
// own rank, or the endless run's best depths, in a panel of the game's look;
// and the entry where a player puts a name on the board. Built only where a
// score service is configured.
#include <array>
#include <functional>
#include <string>

#include "platform/engine.h"
#include "platform/render.h"
#include "platform/tasks.h"
#include "platform/ui.h"

namespace rillmark::app {

enum class BoardKind { Daily, Endless };

class BoardPanel : public Behaviour<BoardPanel> {
 public:
  static constexpr int kRows = 10;
  // How long the panel waits for the player's own plays to reach the service
  // before it reads the board anyway.
  static constexpr double kSendWait = 15;

  // The day a daily board is of (today's, or the daily just played).
  std::function<std::string()> day;
  Label* title = nullptr;
  Label* subtitle = nullptr;
  Label* status = nullptr;
  Label* switchCaption = nullptr;
  // kRows rows and one more for the player's own row below them: rank, name,
  // score and time.
  std::array<std::array<Label*, 4>, kRows + 1> cells{};

  // Opens the panel on a board. afterSend: the player's plays are on their way
  // (just registered), so the board is read once they have been sent.
  void open(BoardKind kind, bool afterSend = false);
  void close();
  void toggleKind() { open(kind_ == BoardKind::Daily ? BoardKind::Endless : BoardKind::Daily); }
  BoardKind kind() const { return kind_; }

  void update() override;
  bool busy() const override;
  void remap(const RefMap& m) override;
  // What the panel shows, for scripted runs' states.
  std::string stateJson() const;

 private:
  void fill();
  BoardKind kind_ = BoardKind::Daily;
  bool waiting_ = false;
  double waitUntil_ = 0;
  bool loading_ = false;
  std::string date_;
  std::string name_;
};

class NameEntry : public Behaviour<NameEntry> {
 public:
  TextField* field = nullptr;
  Label* message = nullptr;
  GameObject* keyboard = nullptr;
  std::vector<Label*> letterKeys;  // captions that follow the shift key
  std::function<void()> onRegistered;

  void open();
  void close();
  void submit();
  // A key of the on-screen keyboard: one character, or "shift" / "delete".
  void press(const std::string& key);

  void onEnable() override;
  void onDisable() override;
  void update() override;
  bool busy() const override { return sending_; }
  void remap(const RefMap& m) override;
  std::string stateJson() const;
  // A name is being typed: the screen's own key shortcuts stand aside.
  static bool typing();

 private:
  Task send(std::string name);
  void showShift();
  bool sending_ = false;
  bool answered_ = false;
  bool shift_ = false;
  int okHandler_ = 0, failHandler_ = 0;
};

// The panels on a canvas, built closed. `play`: a "Play" button that starts
// today's daily (the menu's board); null for none.
BoardPanel* buildBoardPanel(GameObject* canvas, std::function<void()> play);
NameEntry* buildNameEntry(GameObject* canvas);

// The open board and name entry of the scene, as members of a state's JSON
// (",\n \"scoreBoard\": ..."), or nothing when neither is open.
std::string boardStateJson(Engine& engine);

}  // namespace rillmark::app
