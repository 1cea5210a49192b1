// Directories held open while files in them are deleted: every name is looked up in the
// directory it stands in, through that directory's handle, never through a path. A directory
// that another process swaps for a link (or a junction) while the work goes on cannot lead a
// deletion elsewhere: the handles keep to the directories that were opened, and a link on the
// way is never entered. Routed through one table, like the file calls, so that tests can fail a
// call or act between two.
#pragma once

#include <string>
#include <vector>

#include "platform/files.h"

namespace plat {

enum class EntryKind {
  kFile,       // a regular file
  kDirectory,
  kLink,       // a symbolic link, a junction or another reparse point: never followed
  kOther,      // a FIFO, a device, a socket: no file to read or delete
};

struct HeldEntry {
  std::string name;       // as the directory spells it
  EntryKind kind;
  FileIdentity identity;  // of the name itself (a link's own), as the listing gives it
};

struct DirectoryCalls {
  // Opens the directory at a Windows path (links in the path itself are followed, as the
  // caller named it); a handle >= 0, or -1.
  int (*open_root)(const char* path);
  // Opens the subdirectory `name` of an open directory, without following a link: -1 when it is
  // missing, no directory, a link, junction or mount point, or no longer the entry `expected`
  // (the listing's identity of the name) because another took its place.
  int (*open_directory)(int directory, const char* name, const FileIdentity& expected);
  // Every entry of an open directory but "." and "..", and names without a Windows spelling;
  // false when it cannot be read.
  bool (*list)(int directory, std::vector<HeldEntry>* entries);
  // Opens `name` for reading (a link followed: reading harms nothing), for the file calls'
  // read_at, length and close. -1 with *error: kErrNoEntry when nothing is there, kErrInvalid
  // when it is no regular file (a directory, a FIFO, a device), another number when the file
  // is there but cannot be read.
  int (*open_file)(int directory, const char* name, int* error);
  // Deletes the regular file `name` when it is still the entry `expected`: never a link (nor
  // what it leads to), a directory or a read-only file. True when it was deleted.
  bool (*remove)(int directory, const char* name, const FileIdentity& expected);
  void (*close)(int directory);
};

// The table in effect: the system's own, or one a test put in its place.
const DirectoryCalls& CurrentDirectoryCalls();
// Puts a test's table in place (null puts the system's own back).
void OverrideDirectoryCalls(const DirectoryCalls* calls);
// The system's own table, whatever a test put in place.
const DirectoryCalls& SystemDirectoryCalls();

}  // namespace plat
