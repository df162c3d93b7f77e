// The preference store's file: whatever bytes it holds, loading keeps them or
// moves them aside whole, a save reads back as the same store, and any bytes
// stored as a value come back unchanged.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/files.h"
#include "platform/log.h"
#include "platform/prefs.h"

using namespace rillmark;
namespace fs = std::filesystem;

namespace {

// tmpfs where there is one: the store syncs every save.
fs::path scratch() {
  const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  const fs::path dir = base / ("rillmark-fuzz-prefs-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fs::path dir = scratch();
  static const bool quiet = (log::setQuiet(true), true);
  (void)quiet;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::string path = (dir / "prefs.json").string();
  fs::remove_all(dir);
  fs::create_directories(dir);
  if (!files::writeAllBytes(path, input)) std::abort();

  Prefs::open(path);
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("prefs.json.damaged-", 0) == 0 && files::readAll(e.path().string()) != input) std::abort();
  }
  Prefs::setString("fuzz value", input);
  if (!Prefs::save() || !Prefs::flush()) std::abort();
  const auto first = files::readAll(path);

  Prefs::open(path);
  if (Prefs::getString("fuzz value", "absent") != input) std::abort();
  if (!Prefs::save() || !Prefs::flush() || files::readAll(path) != first) std::abort();
  Prefs::close();
  return 0;
}
