#pragma once
// Levels drawn through the game's play scene and renderer, offscreen.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rules/board_model.h"
#include "tools/levels/level_source.h"

namespace rillmark::levels {

class Drawer {
 public:
  Drawer();
  ~Drawer();
  bool ok() const;
  // Where the board lies in the written frame.
  struct Frame {
    int x, y, w, h;
  };
  // Draws the level as the player first sees it, or after the given taps.
  std::optional<Frame> draw(const LevelSource& source, const Taps* solved, const std::string& png,
                            std::string& error);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

struct SheetEntry {
  std::string png;
  Drawer::Frame frame;
  std::string label;
};
// The boards side by side in one picture, `cols` to a row.
bool writeContactSheet(const std::vector<SheetEntry>& entries, const std::string& png, std::string& error,
                       int cols = 6);

}  // namespace rillmark::levels
