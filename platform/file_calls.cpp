/*
 * Chooses the file and directory call tables: a test's, when one is set, otherwise the system's
 * own. Only the pointer is kept, so a test's table must outlive its use until null is set again.
 */
#include "platform/files.h"
#include "platform/held_directories.h"

namespace plat {

namespace {
const FileCalls* g_override = nullptr;
const DirectoryCalls* g_directoryOverride = nullptr;
}

const FileCalls& CurrentFileCalls() { return g_override != nullptr ? *g_override : SystemFileCalls(); }

void OverrideFileCalls(const FileCalls* calls) { g_override = calls; }

const DirectoryCalls& CurrentDirectoryCalls() {
  return g_directoryOverride != nullptr ? *g_directoryOverride : SystemDirectoryCalls();
}

void OverrideDirectoryCalls(const DirectoryCalls* calls) { g_directoryOverride = calls; }

// Deleting and renaming go through the current table so that tests can make them fail.
bool DeleteFileAt(const char* path) { return CurrentFileCalls().remove(path); }

bool MoveFileOver(const char* from, const char* to) { return CurrentFileCalls().rename(from, to); }

}  // namespace plat
