// Stand-in for the installer engine, started as SETUP.EXE from the staged file set. It records
// how it was started in STANDIN.LOG in its current directory and ends with the exit code in
// QVP_STANDIN_EXIT (0 when unset). The disk-making batch stand-in records through it too:
//   SETUP.EXE /RECORD-BATCH <batch name> <batch arguments...>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/files.h"
#include "platform/path_size.h"
#include "platform/process.h"
#include "support/paths.h"

int main(int argc, char** argv) {
  std::string program;
  std::string command;
  char path[plat::kPathSize] = "?";
  plat::OwnProgramPath(path, sizeof path);
  if (argc >= 3 && std::strcmp(argv[1], "/RECORD-BATCH") == 0) {
    program = support::BaseName(argv[2]);
    for (int i = 2; i < argc; ++i) {
      if (i > 2) command += ' ';
      command += argv[i];
    }
  } else {
    program = support::BaseName(path);
    command = plat::OwnCommandLine();
  }
  char directory[plat::kPathSize] = "?";
  plat::GetCurrentDir(directory, sizeof directory);

  FILE* log = std::fopen("STANDIN.LOG", "ab");
  if (log != nullptr) {
    std::fprintf(log, "program=%s\ncommand=%s\ndirectory=%s\npath=%s\n", program.c_str(),
                 command.c_str(), directory, path);
    std::fclose(log);
  }
  std::printf("Stand-in %s started: %s\n  in %s\n", program.c_str(), command.c_str(), directory);
  const char* code = std::getenv("QVP_STANDIN_EXIT");
  return code != nullptr ? std::atoi(code) : 0;
}
