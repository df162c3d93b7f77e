#pragma once
// Names of the stored keys that several screens share.
#include <string>

#include "sync/server_level.h"

namespace rillmark {

class Constant {
 public:
  static inline const std::string SECTION_ID = "sectionID";
  static inline const std::string BUY_SECTION_2 = "buy_section_2";
  static inline const std::string INTRO_SCENE_PLAYED = "intro";
  static inline const std::string LEVEL_VERSION = levelsync::kVersionKey;
};

}  // namespace rillmark
