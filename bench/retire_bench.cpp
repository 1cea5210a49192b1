// retire_bench INSTALLDIR [ROUNDS] [REPEATS]: times the old-version clean-up over an installation whose
// BIN holds executables with manifest resources (scripts/bench makes them, once of 50 KB and
// once of 50 MB each), and prints "seconds=<best of the rounds, each REPEATS clean-ups> read=<executables whose manifest
// resource was read>". Nothing there is retired, so every round does the same work.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "setupext/retirement.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: retire_bench INSTALLDIR [ROUNDS] [REPEATS]\n");
    return 2;
  }
  const char* installDir = argv[1];
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
  const int repeats = argc > 3 ? std::atoi(argv[3]) : 1;
  double best = 0;
  for (int i = 0; i < rounds; ++i) {
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < repeats; ++r) RetireOldVersions(installDir);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (i == 0 || took.count() < best) best = took.count();
  }
  int read = 0;
  for (const CountedProgram& program : PlanRetirement(installDir).programs) {
    if (program.source == ManifestSource::kResource) ++read;
  }
  std::printf("seconds=%.4f read=%d\n", best, read);
  return 0;
}
