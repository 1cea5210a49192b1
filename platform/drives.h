// Drives of the machine and their types.
#pragma once

namespace plat {

// GetDriveTypeA's answers.
enum class DriveType {
  kUnknown = 0,
  kNoRootDirectory = 1,
  kRemovable = 2,
  kFixed = 3,
  kRemote = 4,
  kCdRom = 5,
  kRamDisk = 6,
};

// The type of the drive whose root is given ("C:\").
DriveType GetDriveTypeOf(const char* root);

// _getdrive: the current drive, 1 for A. _chdrive: makes drive n current, with the directory
// that drive had; 0, or -1 when there is no such drive.
int GetCurrentDrive();
int SetCurrentDrive(int drive);

}  // namespace plat
