#pragma once
// The game's web service client: the game version, a user name, a high score.
// Outcomes are announced through static events that screens subscribe to.
#include <functional>
#include <string>
#include <vector>

#include "platform/tasks.h"

namespace rillmark {

// A list of parameterless handlers, called in the order they were added.
class StaticEvent {
 public:
  using Handler = std::function<void()>;
  int add(Handler h);
  void remove(int id);
  void raise() const;
  size_t size() const { return handlers_.size(); }
  void clear() { handlers_.clear(); }

 private:
  std::vector<std::pair<int, Handler>> handlers_;
  int next_ = 1;
};

class ServerComunication {
 public:
  static inline const std::string GAME_VERSION = "1.0.0";
  static std::string serverURL();  // the deployment setting, ending in "/"

  static StaticEvent onNewVersion;
  static StaticEvent onSetUserName;
  static StaticEvent onSetUserNameFailed;
  static StaticEvent onSetHighscore;
  // The "result" text of the last user name answer, for a screen that shows
  // why a name was refused; empty until an answer has come.
  static std::string userNameResult;

  static Task getGameVersion();
  static Task setUserName(std::string userName);
  static Task setHighScore(std::string userName, std::string score);

  static std::string DecodeFromUtf8(const std::string& utf8String);
  static std::string UTF8toASCII(const std::string& text);
};

}  // namespace rillmark
