/*
 * Drive queries passed straight to Windows and the run-time library; DriveType shares
 * GetDriveTypeA's numbering.
 */
#include "platform/drives.h"

#include <direct.h>
#include <windows.h>

namespace plat {

DriveType GetDriveTypeOf(const char* root) { return static_cast<DriveType>(GetDriveTypeA(root)); }

int GetCurrentDrive() { return _getdrive(); }

int SetCurrentDrive(int drive) { return _chdrive(drive); }

}  // namespace plat
