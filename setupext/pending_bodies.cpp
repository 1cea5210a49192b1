// The body not built yet (see bodies.h): it is replaced by its own file when it lands.
#include "setupext/bodies.h"

void RestoreInstallation(const char*, const char*, int) {}
