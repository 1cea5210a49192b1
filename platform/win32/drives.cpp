#include "platform/drives.h"

#include <windows.h>

namespace plat {

DriveType GetDriveTypeOf(const char* root) { return static_cast<DriveType>(GetDriveTypeA(root)); }

}  // namespace plat
