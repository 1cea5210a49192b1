// Directory listings in the order the file system gives them (FindFirstFileA/FindNextFileA).
#pragma once

namespace plat {

struct DirectoryEntry {
  char name[260];
  bool directory;
  bool hidden;
};

class DirectoryListing {
 public:
  // pattern: a directory followed by "\*.*" (or "*.*" after a trailing backslash).
  explicit DirectoryListing(const char* pattern);
  ~DirectoryListing();
  DirectoryListing(const DirectoryListing&) = delete;
  DirectoryListing& operator=(const DirectoryListing&) = delete;

  // The next entry; false at the end, or when the directory could not be listed.
  bool Next(DirectoryEntry* entry);

 private:
  struct State;
  State* m_state;
};

// Sets or clears the hidden attribute of a file or directory.
bool SetHidden(const char* path, bool hidden);

}  // namespace plat
