// walk_bench DIR NAME [ROUNDS]: times the installation locator's tree walk (FindFileInTree) for
// NAME from DIR, a path of the machine, and prints "seconds=<best of the rounds> found=<0|1>".
// scripts/bench runs it beside find over the same tree.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "common/locator.h"
#include "platform/path_size.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: walk_bench DIR NAME [ROUNDS]\n");
    return 2;
  }
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 3;
  double best = 0;
  int found = 0;
  for (int i = 0; i < rounds; ++i) {
    char path[plat::kPathSize] = "";
    const auto start = std::chrono::steady_clock::now();
    found = FindFileInTree(argv[2], path, argv[1]);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (i == 0 || took.count() < best) best = took.count();
  }
  std::printf("seconds=%.4f found=%d\n", best, found);
  return 0;
}
