// QvCab: the data cabinets from the command line; the NSIS installer runs it to check and unpack
// them, and a person can look into one.
//   QvCab check CABINET            "N files, whole", or what is wrong (exit code 1)
//   QvCab list CABINET             the files, their sizes and checksums
//   QvCab unpack CABINET DIR       checks the cabinet, then unpacks it into DIR
// Paths are Windows paths.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "standins/cabinet.h"

int main(int argc, char** argv) {
  const bool unpack = argc == 4 && std::strcmp(argv[1], "unpack") == 0;
  if (!unpack && !(argc == 3 && (std::strcmp(argv[1], "check") == 0 || std::strcmp(argv[1], "list") == 0))) {
    std::fprintf(stderr, "usage: QvCab check|list CABINET\n       QvCab unpack CABINET DIR\n");
    return 2;
  }
  std::vector<CabinetFile> files;
  std::string fault;
  // The fault is printed bare: the installer puts it into its own message.
  if (!CheckCabinet(argv[2], &files, &fault)) {
    std::printf("%s", fault.c_str());
    return 1;
  }
  if (std::strcmp(argv[1], "list") == 0) {
    for (const CabinetFile& file : files) {
      std::printf("%12llu  %08x  %s\n", file.size, static_cast<unsigned>(file.crc), file.name.c_str());
    }
    return 0;
  }
  if (unpack && !UnpackCabinet(argv[2], files, argv[3], nullptr, &fault)) {
    std::printf("%s", fault.c_str());
    return 1;
  }
  // As the stand-in engine reports them.
  std::printf(unpack ? "%u files" : "%u files, whole", static_cast<unsigned>(files.size()));
  return 0;
}
