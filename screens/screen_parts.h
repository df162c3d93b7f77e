#pragma once
// Small scene parts the screens share: pictures animated by frame name, fades
// that report their start and end as animation events, and a filling bar.
#include <functional>
#include <map>
#include <string>

#include "platform/object.h"

namespace rillmark {

class Image;

// Frame names to sprite files, so that animation code can name frames as the
// story does while the pictures keep their own names.
class SpriteAtlas : public Behaviour<SpriteAtlas> {
 public:
  std::map<std::string, std::string> sprites;
  std::string frame;  // the frame shown last
  std::string lookup(const std::string& frameName) const;
};

// Shows a frame on the object's Image, through its atlas when it has one.
void showFrame(GameObject* obj, const std::string& frameName);

// Fades the object's Image from one alpha to another each time the object is
// shown; `onBegin` fires on its first frame, `onEnd` when the fade is done.
class ScreenFade : public Behaviour<ScreenFade> {
 public:
  float duration = 0.5f;
  float delay = 0;
  float from = 1, to = 0;
  std::function<void()> onBegin, onEnd;

  bool done() const { return done_; }
  void onEnable() override;
  void update() override;
  bool busy() const override { return !done_; }

 private:
  void apply(float alpha);
  float elapsed_ = 0;
  bool begun_ = false;
  bool done_ = false;
};

// Fills the object's Image from the left each time it is shown; `onFilled`
// fires once it is full.
class FillBar : public Behaviour<FillBar> {
 public:
  float duration = 1.2f;
  std::function<void()> onFilled;

  void onEnable() override;
  void update() override;
  bool busy() const override { return !done_; }

 private:
  float elapsed_ = 0;
  bool done_ = false;
};

}  // namespace rillmark
