#include "platform/backend.h"

namespace plat {

namespace {
const FileCalls* g_override = nullptr;
}

const FileCalls& Files() { return g_override != nullptr ? *g_override : PlatformFileCalls(); }

void OverrideFileCalls(const FileCalls* calls) { g_override = calls; }

bool DeleteFileAt(const char* path) { return Files().remove(path); }

}  // namespace plat
