#pragma once
// The two deployment settings: the web service base address and the store page
// address. Compiled defaults point at this machine; a settings file in the data
// folder, then the environment, then the command line override them.
#include <string>
#include <vector>

namespace rillmark {

class Deployment {
 public:
  static inline const std::string kDefaultServiceBase = "http://127.0.0.1:8765/";
  static inline const std::string kDefaultStorePage = "http://127.0.0.1:8765/store/rillmark";

  static std::string serviceBase;  // always ends with "/"
  // The service address was set rather than left at its compiled default.
  static bool serviceConfigured;
  static std::string storePage;

  // settingsFile: JSON {"service_base": ..., "store_page": ...}; overrides: KEY=VALUE.
  // "service_default" is a base address used only while no service_base is set
  // (a page's own origin): the level catalogue uses it, scores are not sent.
  static void load(const std::string& settingsFile, const std::vector<std::string>& overrides);
  static void reset();
};

}  // namespace rillmark
