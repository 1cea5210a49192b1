// MakeScenario: the upgrade scenario of the demo and the end-to-end tests.
//   MakeScenario make MEDIUM-DIR      the machine with version 3 installed, and the medium
//   MakeScenario check INSTALL-DIR    the machine after the upgrade, checked against the rules;
//                                     exit code 1, with one line per difference, when it is not
//   MakeScenario summary INSTALL-DIR  what the upgrade did, for a person to read
//   MakeScenario describe INSTALL-DIR the machine's files and settings, to compare two machines
// Paths are Windows paths; the engine and the files of the new version are taken from beside
// this program.
#include <cstdio>
#include <cstring>
#include <string>

#include "support/paths.h"
#include "testbed/scenario.h"

namespace {

// The medium's engine as the build made it: the NSIS installer on Windows, ours on Linux.
const std::string kEngine = std::string("QvpSetup") + support::kExecutableSuffix;

int Usage() {
  std::fprintf(stderr, "usage: MakeScenario make|check|summary|describe DIR\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Usage();
  const std::string command = argv[1];
  if ((command == "make" || command == "check") && *support::OwnBinDirectory() == '\0') {
    std::fprintf(stderr,
                 "MakeScenario: this program lies on no drive of the machine, so the engine and the new version's "
                 "files beside it cannot be named; start it from a drive that maps its directory (the test "
                 "machine maps the build's bin directory as P:)\n");
    return 2;
  }
  if (command == "make") {
    std::string fault;
    if (!BuildOldMachine(&fault) || !BuildUpgradeMedium(argv[2], support::OwnBinDirectory(), kEngine.c_str(), &fault)) {
      std::fprintf(stderr, "MakeScenario: %s\n", fault.c_str());
      return 1;
    }
    std::printf("Quorvex32 Programming 3 installed in %s; the medium of version 4 in %s\n", kOldInstallDir, argv[2]);
    return 0;
  }
  if (command == "check") {
    const auto faults = CheckUpgradedMachine(argv[2], support::OwnBinDirectory());
    for (const std::string& fault : faults) std::printf("not as it must be: %s\n", fault.c_str());
    if (faults.empty()) std::printf("The machine is as the rules say.\n");
    return faults.empty() ? 0 : 1;
  }
  if (command == "summary") {
    std::printf("%s", SummarizeUpgrade(argv[2]).c_str());
    return 0;
  }
  if (command == "describe") {
    std::printf("%s", DescribeMachine(argv[2]).c_str());
    return 0;
  }
  return Usage();
}
