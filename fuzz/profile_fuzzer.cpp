// Fuzzes the Linux layer's private-profile functions: arbitrary file bytes, then arbitrary calls
// (sections, keys, defaults and values, null or not; buffer sizes from 0 up; writes and
// deletions). The input format and the checks are in profile_calls.h.
#include <stdlib.h>

#include <cstdint>

#include "fuzz/profile_calls.h"
#include "platform/posix/machine.h"

extern "C" int LLVMFuzzerInitialize(int*, char***);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A machine of its own, unless the runner gave one.
  if (getenv("QVP_PREFIX") == nullptr) {
    static char dir[] = "/tmp/qvp-fuzz-XXXXXX";
    if (mkdtemp(dir) != nullptr) setenv("QVP_PREFIX", dir, 1);
  }
  plat::posix::PrefixDir();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!RunProfileCalls(data, size, "FUZZ.INI")) __builtin_trap();
  return 0;
}
