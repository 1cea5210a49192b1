// A directory and the tree below it, worked on through held directories (held_directories.h):
// each directory on a path is opened by its name in the one above it, found without regard to
// letter case in that directory's listing (read once, whatever number of names are looked up in
// it), and a link on the way is never followed. What the tree deletes lies below its root,
// whatever another process renames or swaps meanwhile.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/held_directories.h"

namespace plat {

class DirectoryTree {
 public:
  // root: a Windows path to the directory; links in the path itself are followed, as the caller
  // named it.
  explicit DirectoryTree(const std::string& root);
  ~DirectoryTree();
  DirectoryTree(const DirectoryTree&) = delete;
  DirectoryTree& operator=(const DirectoryTree&) = delete;

  enum class Reach {
    kFound,
    kMissing,      // a part is not there, or a file stands where a directory is needed
    kThroughLink,  // a part is a link (or a junction, a mount point): not followed
    kAmbiguous,    // two names of one directory answer to a part (letter case aside)
    kUnreadable,   // a directory on the way cannot be opened or listed
  };
  struct Place {
    Reach reach;
    const HeldEntry* entry;  // when found: the name as the directory spells it, its kind, identity
  };
  // Where a path relative to the root leads (parts separated by backslashes, a double-byte
  // character taken whole; no empty, "." or ".." parts).
  Place Find(const std::string& relative);
  // The entries of a directory below the root ("" for the root itself); null, with *reach,
  // when it cannot be reached.
  const std::vector<HeldEntry>* Entries(const std::string& relativeDirectory, Reach* reach);
  // Deletes the regular file a path leads to, when it is still the file the listing showed;
  // never a link, a directory or a read-only file.
  bool Delete(const std::string& relative);
  // Opens the file a path leads to for reading (see DirectoryCalls::open_file); -1 and *error.
  int OpenFile(const std::string& relative, int* error);

 private:
  struct Directory;
  Directory* Reached(const std::string& relativeDirectory, Reach* reach);
  // Where a path leads, and the held directory its last name was looked up in (null when none).
  Place Locate(const std::string& relative, Directory** held);
  Place Lookup(Directory& directory, const std::string& name);

  std::map<std::string, std::unique_ptr<Directory>> m_directories;  // by folded relative path
};

// The words for a reach, for a plan that shows why a file was left alone.
const char* ReachText(DirectoryTree::Reach reach);

}  // namespace plat
