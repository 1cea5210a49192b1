#include "platform/profile.h"

#include <windows.h>

namespace plat {

unsigned long GetProfileValue(const char* section, const char* key, const char* defaultValue,
                              char* buffer, unsigned long size, const char* fileName) {
  return GetPrivateProfileStringA(section, key, defaultValue, buffer, size, fileName);
}

bool WriteProfileValue(const char* section, const char* key, const char* value, const char* fileName) {
  return WritePrivateProfileStringA(section, key, value, fileName) != 0;
}

bool WindowsDirectory(char* buffer, unsigned size) {
  const UINT n = GetWindowsDirectoryA(buffer, size);
  return n > 0 && n < size;
}

unsigned long LastError() { return GetLastError(); }

void ClearLastError() { SetLastError(0); }

// Windows writes each value at once.
ProfileWriteBatch::ProfileWriteBatch(const char*) {}
ProfileWriteBatch::~ProfileWriteBatch() {}

}  // namespace plat
