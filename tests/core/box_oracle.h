#pragma once
// The water rules written out the long way, on the tiles' opening boxes as they
// sit in the scene: the reference the board model's evaluation is held to.
#include <vector>

#include "core/board_harness.h"
#include "rules/grid.h"
#include "core/map_handler.h"
#include "core/soil.h"
#include "platform/physics.h"

namespace rillmark::testing {

struct OracleTile {
  bool wet = false;
  int colour = 0;
  unsigned dirty = 0;
  bool operator==(const OracleTile&) const = default;
};

class BoxOracle {
 public:
  explicit BoxOracle(BoardHarness& h) : h_(h) {}

  // The board as built from its document, before the first evaluation.
  void asBuilt(int level) {
    for (int i = 0; i < kCellCount; ++i) {
      OracleTile& t = tiles_[size_t(i)];
      t = {};
      const Soil* s = h_.soil(i);
      if (!s || !s->gameObject()->activeSelf()) continue;
      t.wet = level::cellBool(level, i, "hasWater");
      t.colour = level::cellInt(level, i, "polutionID").value_or(0);
    }
  }
  void firstEvaluation() {
    for (int k = 0; k < kCellCount; ++k) sweep();
  }
  void turnEvaluation() {
    for (int i = 0; i < kCellCount; ++i) {
      const Soil* s = h_.soil(i);
      if (!s) continue;
      OracleTile& t = tiles_[size_t(i)];
      if (s->soilID > kFountainKind || (s->soilID == kFountainKind && s->isEnd)) t.wet = false;
      if (t.colour >= 1) {
        if (s->hasPolution)
          t.dirty = 0;
        else
          setColour(i, 0);
      }
    }
    for (int k = 0; k < 6; ++k) sweep();
  }
  OracleTile at(int i) const { return tiles_[size_t(i)]; }
  static OracleTile shown(const Soil& s) { return {s.hasWater, s.polutionID, s.dirtyArms}; }

 private:
  BoardHarness& h_;
  std::array<OracleTile, kCellCount> tiles_{};

  static unsigned arm(int k) { return 1u << (k - 1); }
  unsigned marks(int i) const { return h_.soil(i)->allArms(); }
  void setColour(int i, int c) {
    tiles_[size_t(i)].colour = c;
    if (c == 0)
      tiles_[size_t(i)].dirty = 0;
    else if (!h_.soil(i)->hasPolution)
      tiles_[size_t(i)].dirty = marks(i);
  }
  void sweep() {
    for (int k = 0; k < kCellCount; ++k) visit(k);
    for (int k = kCellCount - 1; k >= 1; --k) visit(k);
  }
  void visit(int i) {
    const Soil* S = h_.soil(i);
    if (!S) return;
    if (tiles_[size_t(i)].wet && S->gameObject()->activeSelf()) {
      for (int e = 0; e < 6; ++e) {
        const int n = neighbour(i, e);
        const Soil* N = n >= 0 ? h_.soil(n) : nullptr;
        if (!N || !N->collisionCheck || !N->gameObject()->activeSelf() || tiles_[size_t(n)].wet) continue;
        for (size_t a = 0; a < S->collider_length.size(); ++a)
          for (size_t b = 0; b < N->collider_length.size(); ++b)
            if (S->collider_length[a]->worldBounds().intersects(N->collider_length[b]->worldBounds()))
              transfer(i, int(a) + 1, n, int(b) + 1);
      }
    }
    if (S->soilID == kDoorKind && tiles_[size_t(i)].wet)
      for (int k = 0; k < kCellCount; ++k)
        if (const Soil* d = h_.soil(k); d && d->soilID == kDoorKind) {
          tiles_[size_t(k)].wet = true;
          if (tiles_[size_t(i)].colour != 0) setColour(k, tiles_[size_t(i)].colour);
        }
  }
  void transfer(int i, int a, int n, int b) {
    const Soil &S = *h_.soil(i), &N = *h_.soil(n);
    OracleTile &s = tiles_[size_t(i)], &r = tiles_[size_t(n)];
    if (N.hasPolution) r.dirty = marks(n) & ~arm(b);
    if (s.colour != 0 && (s.dirty & arm(a))) setColour(n, s.colour);
    if ((N.hasPurifier && N.purifierID == s.colour) || (N.purifierID == 5 && s.colour != 0)) r.dirty = arm(b) & marks(n);
    if (S.hasPurifier && !(s.dirty & arm(a))) setColour(n, 0);
    r.wet = true;
  }
};

}  // namespace rillmark::testing
