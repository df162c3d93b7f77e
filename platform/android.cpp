#include "platform/android.h"

#include "platform/log.h"

namespace rillmark::android {
namespace {
std::vector<std::string> recorded;
int nextId = 1;
Host host;

void tell(const std::string& className, int id, const std::string& member, const std::vector<Arg>& args,
          int resultId) {
  if (host) host(className, id, member, args, resultId);
}

std::string describe(const Arg& a) {
  if (auto* s = std::get_if<std::string>(&a)) return "\"" + *s + "\"";
  if (auto* i = std::get_if<int>(&a)) return std::to_string(*i);
  const JavaObject* o = std::get<const JavaObject*>(a);
  return o ? o->className() + "#" + std::to_string(o->id()) : "null";
}

std::string list(const std::vector<Arg>& args) {
  std::string s;
  for (size_t i = 0; i < args.size(); ++i) s += (i ? ", " : "") + describe(args[i]);
  return s;
}

void record(std::string line) {
  log::write("java bridge: " + line);
  recorded.push_back(std::move(line));
}
}  // namespace

JavaObject::JavaObject(std::string className, std::vector<Arg> ctorArgs)
    : class_(std::move(className)), id_(nextId++) {
  record("new " + class_ + "(" + list(ctorArgs) + ") -> #" + std::to_string(id_));
  tell(class_, id_, "<init>", ctorArgs, id_);
}

JavaObject JavaObject::call(const std::string& method, std::vector<Arg> args) const {
  record(class_ + "#" + std::to_string(id_) + "." + method + "(" + list(args) + ")");
  tell(class_, id_, method, args, id_);
  return *this;  // builder-style Java methods answer the same object
}

void JavaObject::callVoid(const std::string& method, std::vector<Arg> args) const {
  record(class_ + "#" + std::to_string(id_) + "." + method + "(" + list(args) + ")");
  tell(class_, id_, method, args, 0);
}

std::string JavaObject::getStatic(const std::string& field) const { return JavaClass(class_).getStatic(field); }

std::string JavaClass::getStatic(const std::string& field) const {
  record(name_ + "." + field);
  return name_ + "." + field;
}

JavaObject JavaClass::callStatic(const std::string& method, std::vector<Arg> args, const std::string& returns) const {
  record(name_ + "." + method + "(" + list(args) + ")");
  JavaObject result(returns);
  tell(name_, 0, method, args, result.id());
  return result;
}

JavaObject JavaClass::getStaticObject(const std::string& field, const std::string& type) const {
  record(name_ + "." + field);
  return JavaObject(type);
}

JavaObject currentActivity() {
  return JavaClass("net.rillmark.game.HostActivity").getStaticObject("currentActivity", "android.app.Activity");
}

void setHost(Host h) { host = std::move(h); }

const std::vector<std::string>& calls() { return recorded; }
void clearCalls() { recorded.clear(); }

}  // namespace rillmark::android
