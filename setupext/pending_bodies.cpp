// Bodies not built yet (see bodies.h): each is replaced by its own file when it lands.
#include "setupext/bodies.h"

void UpdateSettings(const char*) {}
void RestoreInstallation(const char*, const char*, int) {}
