// InstQVP's string table, read by GetString. The Windows build reads the same strings from its
// resources, compiled from the same source.
#pragma once

#include "platform/modules.h"

extern const plat::OwnStringTable kLibraryStrings;
