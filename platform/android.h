#pragma once
// The Android system as seen through a Java bridge: classes, static fields,
// objects and their method calls, and the game's host activity. On the desktop
// every call is recorded in the log and in `calls()`, and nothing else happens.
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace rillmark::android {

class JavaObject;
using Arg = std::variant<std::string, int, const JavaObject*>;

class JavaObject {
 public:
  explicit JavaObject(std::string className, std::vector<Arg> ctorArgs = {});
  const std::string& className() const { return class_; }
  int id() const { return id_; }
  // Calls a method; the result is an object of the named return class.
  JavaObject call(const std::string& method, std::vector<Arg> args = {}) const;
  void callVoid(const std::string& method, std::vector<Arg> args = {}) const;
  // Reads a static field of this object's class.
  std::string getStatic(const std::string& field) const;

 private:
  std::string class_;
  int id_;
};

class JavaClass {
 public:
  explicit JavaClass(std::string name) : name_(std::move(name)) {}
  std::string getStatic(const std::string& field) const;
  JavaObject callStatic(const std::string& method, std::vector<Arg> args, const std::string& returns) const;
  JavaObject getStaticObject(const std::string& field, const std::string& type) const;

 private:
  std::string name_;
};

// The game's host activity (the static "currentActivity" of our host class).
JavaObject currentActivity();

// A host that acts on bridge calls (the browser shares through its own
// services): told of each call with the id of the object or class called
// (0 for a class), the method or static field, and the arguments.
using Host = std::function<void(const std::string& className, int id, const std::string& member,
                                const std::vector<Arg>& args, int resultId)>;
void setHost(Host host);

// Every bridge call so far, one line each, in order.
const std::vector<std::string>& calls();
void clearCalls();

}  // namespace rillmark::android
