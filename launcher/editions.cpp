/*
 * Maps an edition index to its directory name and reports the edition fixed at build time.
 */
#include "launcher/editions.h"

#ifndef QVP_EDITION
// A build without QVP_EDITION is for edition 0, STANDARD.
#define QVP_EDITION 0
#endif

namespace {
const char* const kEditionDirectories[kEditionCount] = {
    "STANDARD", "PROFESS", "EDUCAT",  "DEMO", "LITE",     "OEM",
    "NETWORK",  "UPDATE",  "SITELIC", "EVAL", "TRAINING",
};
}  // namespace

const char* EditionDirectory(unsigned short edition) {
  return edition < kEditionCount ? kEditionDirectories[edition] : nullptr;
}

unsigned short EditionInEffect() { return static_cast<unsigned short>(QVP_EDITION); }
