#pragma once
// Every scene of the game, registered by name and number.
#include <string>
#include <vector>

namespace rillmark {
class Engine;
}

namespace rillmark::app {

void registerScenes(Engine& engine);
// The stored master sound switch, applied once at start whatever the first scene.
void applyStoredSound(Engine& engine);
// The scene a run starts in when none is asked for.
std::string firstScene();
// Where sprites, sounds and fonts are read from: $RILLMARK_CONTENT_DIR, else
// the first of contentCandidates() that holds sprites (empty when none does).
std::string contentDir();
// Places content may be, best first, for a program in `exeDir`: next to it as
// installed (`exeDir/../share/rillmark`), the install prefix, the build tree.
// A program still in its build tree looks there before the install prefix, so
// an older install never hides the content being worked on.
std::vector<std::string> contentCandidates(const std::string& exeDir, const std::string& installDir,
                                           const std::string& buildDir);

}  // namespace rillmark::app
