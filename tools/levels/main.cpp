// rillmark-levels: checks, solves, plays and draws level documents by the game's own rules.
#include <iostream>

#include "tools/levels/tool.h"

int main(int argc, char** argv) {
  return rillmark::levels::run(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
