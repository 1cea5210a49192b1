// MakeMedium DIRECTORY [CABINET-MASK]: lays out a sample installation medium in DIRECTORY (a
// Windows path), with the stand-ins built beside this program.
#include <cstdio>
#include <cstdlib>

#include "support/paths.h"
#include "testbed/sample_medium.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: MakeMedium DIRECTORY [CABINET-MASK]\n");
    return 2;
  }
  if (*support::OwnBinDirectory() == '\0') {
    std::fprintf(stderr,
                 "MakeMedium: this program lies on no drive of the machine, so the stand-ins beside it cannot be "
                 "named; start it from a drive that maps its directory (the test machine maps the build's bin "
                 "directory as P:)\n");
    return 2;
  }
  const unsigned mask = argc == 3 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 0)) : kSomeCabinets;
  const char* why = "";
  if (!BuildSampleMedium(argv[1], support::OwnBinDirectory(), mask, &why)) {
    std::fprintf(stderr, "MakeMedium: %s\n", why);
    return 1;
  }
  std::printf("Sample medium made in %s\n", argv[1]);
  return 0;
}
