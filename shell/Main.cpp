// The program: the command line is the words after the program's name, joined by spaces.
#include <string>

#include "platform/WinModule.h"
#include "shell/GameSetup.h"

int main(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return WinMain(GetModuleHandle(nullptr), nullptr, line.c_str(), SW_SHOWMAXIMIZED);
}
