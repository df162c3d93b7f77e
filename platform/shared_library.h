#pragma once
// A library opened when it is first needed instead of at exec. Every library
// linked the usual way is mapped and relocated before main runs, with all of
// its own dependencies: the media and network libraries alone pull in some
// ninety more, a third of the time to the first frame. Opened this way, a
// start maps only what its first frame uses, and the rest loads beside it.
#include <mutex>
#include <string>

#include "platform/log.h"

namespace rillmark {

class SharedLibrary {
 public:
  explicit SharedLibrary(std::string soname) : soname_(std::move(soname)) {}
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;
  // Never closed: threads it started may still be running its code at exit.
  ~SharedLibrary() = default;

  // Opens it on the first call, from any thread; later calls wait for that one.
  // False, logged once, when it cannot be opened.
  [[nodiscard]] bool open();
  // The address of `name`; nullptr when the library is not open or lacks it.
  void* symbol(const char* name) const;
  const std::string& soname() const { return soname_; }

  // Fills `fn` with the library's function of that name; false, logged, when absent.
  template <class Fn>
  bool bind(Fn*& fn, const char* name) const {
    fn = reinterpret_cast<Fn*>(symbol(name));
    if (!fn) log::write(soname_ + " has no " + name);
    return fn != nullptr;
  }

 private:
  std::string soname_;
  std::once_flag once_;
  void* handle_ = nullptr;
};

}  // namespace rillmark

// A table of a library's functions: one member per name, typed by the
// library's own declaration, so calls through it are checked as direct calls.
#define RILLMARK_LIBRARY_MEMBER(f) decltype(&::f) f = nullptr;
// Inside a table's opener: binds one member of `table` from `library`.
#define RILLMARK_LIBRARY_BIND(f) bound = library.bind(table.f, #f) && bound;
