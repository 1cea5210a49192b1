// Pickey [/C[:]choices]: exit code = position of the pressed key in the list ("YN" by default),
// 0 when the command line is rejected.
#include <string>
#include <vector>

#include "pickey/choice.h"
#include "platform/console.h"
#include "platform/text.h"

int main(int argc, char** argv) {
  // The arguments as a Windows program gets them, in the ANSI code page: a list typed on a
  // UTF-8 terminal counts its characters, not their bytes.
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) arguments.push_back(plat::AnsiFromConsole(argv[i]));
  std::vector<const char*> pointers;
  for (const std::string& a : arguments) pointers.push_back(a.c_str());
  return RunPickey(argc, pointers.data(), plat::ReadConsoleKeyWithEcho);
}
