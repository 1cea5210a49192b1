// migration_bench KEYS [ROUNDS]: times DoUpdate's body over an old version's INI file whose
// twelve carried sections hold KEYS keys between them (an old file: its last change long ago),
// and prints "seconds=<best of the rounds> keys=<keys carried>". scripts/bench runs it on both
// builds.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/settings_migration.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "support/whole_file.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: migration_bench KEYS [ROUNDS]\n");
    return 2;
  }
  const int keys = std::atoi(argv[1]);
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
  // Sections the version-3 file supplies; each key list stays well within its 20000 bytes.
  const char* const sections[] = {"Comm Server", "lnkport.dll",   "lnknet.dll",      "Fonts",
                                  "PROGRAM COLORS", "SETUP",     "Program Print",   "Data Sets",
                                  "ProjectInfoUser", "QVP Setup", "COMMON",          "QVData"};
  const int count = static_cast<int>(sizeof sections / sizeof sections[0]);
  std::string old;
  for (int s = 0; s < count; ++s) {
    old += std::string("[") + sections[s] + "]\r\n";
    for (int i = s; i < keys; i += count) old += "Entry " + std::to_string(i) + "=Courier New,10,400\r\n";
  }
  for (const char* name : {"C:\\windows\\QUORVX.INI", "C:\\windows\\QV200.INI", "C:\\windows\\QV400.INI"}) {
    plat::DeleteFileAt(name);
  }
  if (!support::WriteWholeFile("C:\\windows\\QV300.INI", old) ||
      !plat::SetLastWriteTime("C:\\windows\\QV300.INI", 1000000000ll)) {
    std::fprintf(stderr, "cannot write C:\\windows\\QV300.INI\n");
    return 1;
  }
  plat::MakeDirectory("D:\\migration-bench");
  double best = 0;
  for (int i = 0; i < rounds; ++i) {
    plat::DeleteFileAt("D:\\migration-bench\\QV400.INI");
    const auto start = std::chrono::steady_clock::now();
    UpdateSettings("D:\\migration-bench");
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (i == 0 || took.count() < best) best = took.count();
  }
  static char list[kKeyListSize];
  unsigned long written = 0;
  for (const char* section : sections) {
    plat::GetProfileValue(section, nullptr, "", list, sizeof list, "D:\\migration-bench\\QV400.INI");
    for (const char* k = list; *k != '\0'; k += std::string(k).size() + 1) ++written;
  }
  std::printf("seconds=%.4f keys=%lu\n", best, written);
  return 0;
}
