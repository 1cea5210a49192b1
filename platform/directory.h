// Directory listings in the order the file system gives them (FindFirstFileA/FindNextFileA).
#pragma once

#include <memory>

#include "platform/files.h"
#include "platform/path_size.h"

namespace plat {

struct DirectoryEntry {
  char name[kPathSize];
  bool directory;
};

class DirectoryListing {
 public:
  // pattern: a directory, a backslash and a name pattern with Windows' wildcards ("BIN\*.exe",
  // "\*.*"); names match without regard to case.
  explicit DirectoryListing(const char* pattern);
  ~DirectoryListing();
  DirectoryListing(const DirectoryListing&) = delete;
  DirectoryListing& operator=(const DirectoryListing&) = delete;

  // The next entry; false at the end, or when the directory could not be listed.
  bool Next(DirectoryEntry* entry);
  // Whether the entry Next gave last has the hidden attribute. Ask only where the answer decides
  // something: on some machines it costs a look at the file.
  bool IsHidden(const DirectoryEntry& entry);
  // Which directory is listed, to tell a directory met again under another name; false when it
  // cannot be told.
  bool Identity(FileIdentity* id) const;

 private:
  struct State;
  std::unique_ptr<State> m_state;  // the back end's; its destructor is defined there
};

// Sets or clears the hidden attribute of a file or directory.
bool SetHidden(const char* path, bool hidden);

}  // namespace plat
