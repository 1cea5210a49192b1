// The INI files of the Linux profile store on the host: a file read whole, and a file replaced
// whole by a temporary renamed over it. Opens, reads, writes, flushes, renames and closes go
// through the file calls (platform/files.h), so that tests can fail each of them.
#pragma once

#include <sys/stat.h>

#include <string>

namespace plat {
namespace posix {

// Where a bare profile name lives, as Wine spells it.
extern const char kWindowsDirectory[];

// A file by its full Windows path (for the file calls) and its host path (which the store keys
// its files by).
struct ProfilePath {
  std::string windows;
  std::string host;
};

// A bare name lives in the Windows directory; anything with a path is taken from the current
// directory. False when the name has no place on the machine.
bool ResolveProfilePath(const char* fileName, ProfilePath* path);

// The whole file, when it is a regular file that can be read to its end; *info its status as
// it was read.
bool ReadProfileFile(const ProfilePath& path, std::string* bytes, struct stat* info);

// The file a rewrite replaces: the one a link of that name leads to (the settings stay where the
// link says, and the link stays a link), else the file itself. False when the file a link leads
// to lies outside every drive of the machine, where the file calls cannot reach it.
bool RewriteTarget(const ProfilePath& path, ProfilePath* target);

// Writes the bytes beside the target and renames them over it: the target is the old file or
// the new one, never half of one, and nothing is left beside it. False when it could not be
// replaced; it is then as it was.
bool ReplaceProfileFile(const ProfilePath& target, const std::string& bytes);

}  // namespace posix
}  // namespace plat
