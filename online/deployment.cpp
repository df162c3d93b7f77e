#include "online/deployment.h"

#include <cstdlib>

#include "platform/files.h"
#include "platform/json.h"
#include "platform/log.h"

namespace rillmark {

std::string Deployment::serviceBase = Deployment::kDefaultServiceBase;
std::string Deployment::storePage = Deployment::kDefaultStorePage;
bool Deployment::serviceConfigured = false;

namespace {
void apply(const std::string& key, const std::string& value, const std::string& from) {
  if (key == "service_base") {
    Deployment::serviceBase = value;
    if (Deployment::serviceBase.empty() || Deployment::serviceBase.back() != '/') Deployment::serviceBase += '/';
    Deployment::serviceConfigured = true;
  } else if (key == "service_default") {
    // An address to use while none is configured (a page's own origin for its
    // levels): it configures no score service, and a set service_base wins.
    if (Deployment::serviceConfigured) return;
    Deployment::serviceBase = value;
    if (Deployment::serviceBase.empty() || Deployment::serviceBase.back() != '/') Deployment::serviceBase += '/';
  } else if (key == "store_page") {
    Deployment::storePage = value;
  } else {
    RILLMARK_WARN("deployment: unknown setting '" + key + "' in " + from);
  }
}
}  // namespace

void Deployment::reset() {
  serviceBase = kDefaultServiceBase;
  storePage = kDefaultStorePage;
  serviceConfigured = false;
}

void Deployment::load(const std::string& settingsFile, const std::vector<std::string>& overrides) {
  reset();
  if (files::exists(settingsFile)) {
    auto text = files::readAll(settingsFile);
    auto doc = text ? json::parse(*text) : std::nullopt;
    if (!doc || !doc->isObject()) {
      RILLMARK_WARN("deployment: " + settingsFile + " is not a JSON object; using the defaults");
    } else {
      for (const auto& name : doc->memberNames())
        if (const json::Value* v = doc->member(name); v && v->isString()) apply(name, std::string(v->text()), settingsFile);
    }
  }
  if (const char* v = std::getenv("RILLMARK_SERVICE_BASE"); v && *v) apply("service_base", v, "the environment");
  if (const char* v = std::getenv("RILLMARK_STORE_PAGE"); v && *v) apply("store_page", v, "the environment");
  for (const auto& kv : overrides) {
    const auto eq = kv.find('=');
    if (eq == std::string::npos) {
      RILLMARK_WARN("deployment: '" + kv + "' is not KEY=VALUE");
      continue;
    }
    apply(kv.substr(0, eq), kv.substr(eq + 1), "the command line");
  }
}

}  // namespace rillmark
