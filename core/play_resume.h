#pragma once
// A level left in the middle (the menu, the window closed, the game killed)
// goes on where it was at its next play: the turns made (board and undo), the
// taps, the moves and seconds left and the time played. The state is stored
// after every counted turn and when the play screen ends; completing, losing
// and replaying the level forget it. Stored under "playing" + section + "_" +
// level number, or "playingDaily" / "playingEndless", as a JSON text that names
// the document it was played on: a level changed since starts fresh.
#include <optional>
#include <string>

namespace rillmark {
class GameScript;
}

namespace rillmark::resume {

// At the play screen's start, with the board built and the limits armed:
// takes the level's stored state onto the board, if there is one that fits.
// True when the level goes on.
bool begin(GameScript& g);
// Stores the level's state as it stands (or forgets it once the level is
// over or nothing has happened yet).
void save(const GameScript& g);
// Forgets the level's state, and keeps the screen now ending from storing it
// again: replays, completed and lost levels start fresh.
void forget();

// The store key of the level `begin` last saw.
const std::string& key();

}  // namespace rillmark::resume
