/*
 * Lists the entries matching one pattern through FindFirstFileA and FindNextFileA, keeping the
 * find handle and the last entry's data in a private State. The constructor already fetches the
 * first entry, so Next hands that one out before asking for more. IsHidden reads the attributes of
 * whichever entry Next returned last, and Identity opens the pattern's directory part to report
 * its volume and file index.
 */
#include "platform/directory.h"

#include <windows.h>

#include <cstring>
#include <string>

#include "platform/win32/attributes.h"

namespace plat {

struct DirectoryListing::State {
  HANDLE find = INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAA data;
  bool pending = false;  // data holds an entry not handed out yet
  std::string directory;
};

DirectoryListing::DirectoryListing(const char* pattern) : m_state(std::make_unique<State>()) {
  m_state->find = FindFirstFileA(pattern, &m_state->data);
  m_state->pending = m_state->find != INVALID_HANDLE_VALUE;
  m_state->directory = pattern;
  // The directory part keeps everything through the last separator: C:\SETUP\*.EXE gives
  // C:\SETUP\, and a bare *.EXE gives an empty string.
  const size_t cut = m_state->directory.find_last_of("\\/:");
  m_state->directory.erase(cut == std::string::npos ? 0 : cut + 1);
}

DirectoryListing::~DirectoryListing() {
  if (m_state->find != INVALID_HANDLE_VALUE) FindClose(m_state->find);
}

bool DirectoryListing::Next(DirectoryEntry* entry) {
  if (!m_state->pending) {
    if (m_state->find == INVALID_HANDLE_VALUE || !FindNextFileA(m_state->find, &m_state->data)) return false;
  }
  m_state->pending = false;
  // A longer name is cut to fit and always terminated.
  std::strncpy(entry->name, m_state->data.cFileName, sizeof entry->name - 1);
  entry->name[sizeof entry->name - 1] = '\0';
  entry->directory = (m_state->data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  return true;
}

bool DirectoryListing::IsHidden(const DirectoryEntry&) {
  return (m_state->data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0;
}

bool DirectoryListing::Identity(FileIdentity* id) const {
  if (m_state->find == INVALID_HANDLE_VALUE) return false;
  // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileA open a directory; no access rights are
  // asked, only its information is read.
  const HANDLE handle = CreateFileA(m_state->directory.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const bool known = GetFileInformationByHandle(handle, &info) != 0;
  CloseHandle(handle);
  if (!known) return false;
  *id = {info.dwVolumeSerialNumber, (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
         info.nNumberOfLinks};
  return true;
}

bool SetHidden(const char* path, bool hidden) {
  return win32::SetAttributeBit(path, FILE_ATTRIBUTE_HIDDEN, hidden);
}

}  // namespace plat
