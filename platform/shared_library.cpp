#include "platform/shared_library.h"

#include <dlfcn.h>

namespace rillmark {

bool SharedLibrary::open() {
  std::call_once(once_, [this] {
    handle_ = dlopen(soname_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
      const char* why = dlerror();
      log::write("cannot open " + soname_ + ": " + (why ? why : "unknown error"));
    }
  });
  return handle_ != nullptr;
}

void* SharedLibrary::symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

}  // namespace rillmark
