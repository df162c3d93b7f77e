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
  // Completing this level number of a section opens section 2.
  static constexpr int SECTION_2_OPENED_BY = 14;
  static inline const std::string SECTION_2_LOCKED =
      "Complete level " + std::to_string(SECTION_2_OPENED_BY) + " to unlock";
};

}  // namespace rillmark
