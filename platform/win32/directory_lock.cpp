// The lock is a named mutex, named by the directory's identity (volume serial number and file
// index), so every name of the directory meets it. The system closes the handle when the
// process ends, and the mutex goes with its last handle.
#include "platform/directory_lock.h"

#include <windows.h>

#include <cstdio>

namespace plat {

DirectoryLock::DirectoryLock(const char* directory) {
  const HANDLE dir = CreateFileA(directory, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (dir == INVALID_HANDLE_VALUE) return;
  BY_HANDLE_FILE_INFORMATION info;
  const bool known = GetFileInformationByHandle(dir, &info) != 0;
  CloseHandle(dir);
  if (!known) return;
  char name[64];
  // In the global namespace, so that launchers of two sessions on one machine meet it too.
  std::snprintf(name, sizeof name, "Global\\QuorvexSetup-%08lX-%08lX%08lX", info.dwVolumeSerialNumber,
                info.nFileIndexHigh, info.nFileIndexLow);
  const HANDLE mutex = CreateMutexA(nullptr, FALSE, name);
  if (mutex == nullptr) return;
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    m_state = State::kHeldElsewhere;
    return;
  }
  m_handle = reinterpret_cast<std::intptr_t>(mutex);
  m_state = State::kHeld;
}

DirectoryLock::~DirectoryLock() {
  if (m_handle != -1) CloseHandle(reinterpret_cast<HANDLE>(m_handle));
}

}  // namespace plat
