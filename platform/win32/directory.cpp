#include "platform/directory.h"

#include <windows.h>

#include <cstring>

#include "platform/win32/attributes.h"

namespace plat {

struct DirectoryListing::State {
  HANDLE find = INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAA data;
  bool pending = false;  // data holds an entry not handed out yet
};

DirectoryListing::DirectoryListing(const char* pattern) : m_state(new State) {
  m_state->find = FindFirstFileA(pattern, &m_state->data);
  m_state->pending = m_state->find != INVALID_HANDLE_VALUE;
}

DirectoryListing::~DirectoryListing() {
  if (m_state->find != INVALID_HANDLE_VALUE) FindClose(m_state->find);
  delete m_state;
}

bool DirectoryListing::Next(DirectoryEntry* entry) {
  if (!m_state->pending) {
    if (m_state->find == INVALID_HANDLE_VALUE || !FindNextFileA(m_state->find, &m_state->data)) return false;
  }
  m_state->pending = false;
  std::strncpy(entry->name, m_state->data.cFileName, sizeof entry->name - 1);
  entry->name[sizeof entry->name - 1] = '\0';
  entry->directory = (m_state->data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  entry->hidden = (m_state->data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0;
  return true;
}

bool SetHidden(const char* path, bool hidden) {
  return win32::SetAttributeBit(path, FILE_ATTRIBUTE_HIDDEN, hidden);
}

}  // namespace plat
