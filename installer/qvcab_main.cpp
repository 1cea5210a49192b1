// QvCab: the data cabinets from the command line; the NSIS installer runs it to check and unpack
// them, and a person can look into one.
//   QvCab check CABINET [SETUP.INS]  "N files, whole", or what is wrong (exit code 1); with the
//                                    setup script, the cabinet must hold what it lists for it
//   QvCab list CABINET               the files, their sizes and checksums
//   QvCab targets DIR CABINET...     whether every file of the cabinets can be put in DIR
//   QvCab unpack CABINET DIR [SETUP.INS]
//                                    checks the cabinet (with the setup script, as check does),
//                                    then unpacks it into DIR
//   QvCab script SETUP.INS           whether the setup script can be read and taken as written
//   QvCab leftovers DIR OWN          removes the NSIS installer's work directories (ns*.tmp) that
//                                    killed runs left in DIR, known by the marker each run puts
//                                    in its own; never OWN, the running one's
// Paths are Windows paths. What is printed is one line without an end, bare: the installer puts
// it into its own report.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "installer/cabinet.h"
#include "installer/install_description.h"
#include "installer/work_directory.h"
#include "setupext/manifest_walk.h"
#include "support/paths.h"

namespace {

// Names from the medium reach the installer's report with their control bytes shown.
int Fails(const std::string& fault) {
  std::printf("%s", Printable(fault).c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc >= 2 ? argv[1] : "";
  const bool known = (command == "check" && (argc == 3 || argc == 4)) || (command == "list" && argc == 3) ||
                     (command == "targets" && argc >= 4) || (command == "unpack" && (argc == 4 || argc == 5)) ||
                     (command == "script" && argc == 3) || (command == "leftovers" && argc == 4);
  if (!known) {
    std::fprintf(stderr,
                 "usage: QvCab check CABINET [SETUP.INS]\n       QvCab list CABINET\n"
                 "       QvCab targets DIR CABINET...\n       QvCab unpack CABINET DIR [SETUP.INS]\n"
                 "       QvCab script SETUP.INS\n       QvCab leftovers DIR OWN\n");
    return 2;
  }
  std::vector<CabinetFile> files;
  std::string fault;
  if (command == "leftovers") {
    // Other installers made with NSIS name theirs alike, and may be running: only a marked one
    // is ours, and an empty one is never taken for ours.
    std::printf("%d removed", RemoveLeftWorkDirectories(argv[2], "ns*.tmp", false, argv[3]));
    return 0;
  }
  if (command == "script") {
    InstallDescription description;
    if (!ReadInstallDescription(argv[2], &description, &fault)) return Fails(fault);
    std::printf("%u steps, %u files", static_cast<unsigned>(description.steps.size()),
                static_cast<unsigned>(description.files.size()));
    return 0;
  }
  if (command == "targets") {
    std::vector<CabinetFile> all;
    for (int i = 3; i < argc; ++i) {
      if (!CheckCabinet(argv[i], &files, &fault)) return Fails(support::BaseName(argv[i]) + " " + fault);
      all.insert(all.end(), files.begin(), files.end());
    }
    if (!CheckUnpackTargets(all, argv[2], &fault)) return Fails(fault);
    std::printf("%u files, none in the way", static_cast<unsigned>(all.size()));
    return 0;
  }
  const char* script = command == "check" && argc == 4 ? argv[3] : command == "unpack" && argc == 5 ? argv[4] : nullptr;
  if (script != nullptr) {
    InstallDescription description;
    if (!ReadInstallDescription(script, &description, &fault)) return Fails("not checked: " + fault);
    if (!CheckCabinetForDescription(description, argv[2], &files, &fault)) return Fails(fault);
  } else if (!CheckCabinet(argv[2], &files, &fault)) {
    return Fails(fault);
  }
  if (command == "list") {
    for (const CabinetFile& file : files) {
      std::printf("%12llu  %08x  %s\n", file.size, static_cast<unsigned>(file.crc), Printable(file.name).c_str());
    }
    return 0;
  }
  if (command == "unpack" && !UnpackCabinet(argv[2], files, argv[3], nullptr, &fault)) return Fails(fault);
  // As the Linux engine reports them.
  std::printf(command == "unpack" ? "%u files" : "%u files, whole", static_cast<unsigned>(files.size()));
  return 0;
}
