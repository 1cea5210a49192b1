#include "platform/backend.h"
#include "platform/held_directories.h"

namespace plat {

namespace {
const FileCalls* g_override = nullptr;
const DirectoryCalls* g_directoryOverride = nullptr;
}

const FileCalls& Files() { return g_override != nullptr ? *g_override : PlatformFileCalls(); }

void OverrideFileCalls(const FileCalls* calls) { g_override = calls; }

const DirectoryCalls& HeldDirectories() {
  return g_directoryOverride != nullptr ? *g_directoryOverride : PlatformDirectoryCalls();
}

void OverrideDirectoryCalls(const DirectoryCalls* calls) { g_directoryOverride = calls; }

bool DeleteFileAt(const char* path) { return Files().remove(path); }

bool MoveFileOver(const char* from, const char* to) { return Files().rename(from, to); }

}  // namespace plat
