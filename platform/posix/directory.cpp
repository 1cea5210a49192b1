// Directory listings on the host. Hidden: a name beginning with a dot, or the hidden bit in the
// DOS-attribute extended attribute that Wine and Samba keep ("user.DOSATTRIB", text "0x…").
#include "platform/directory.h"

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/posix/machine.h"

namespace plat {

namespace {

const char kDosAttributes[] = "user.DOSATTRIB";
const unsigned kHiddenBit = 0x2;

unsigned DosAttributes(const std::string& host) {
  char value[64];
  const ssize_t n = getxattr(host.c_str(), kDosAttributes, value, sizeof value - 1);
  if (n <= 0) return 0;
  value[n] = '\0';
  return static_cast<unsigned>(std::strtoul(value, nullptr, 0));
}

std::string RealPathOf(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

}  // namespace

struct DirectoryListing::State {
  DIR* dir = nullptr;
  std::string host;  // the directory listed
  std::string real;  // its real path, to know links back to it or above it
};

DirectoryListing::DirectoryListing(const char* pattern) : m_state(new State) {
  std::string directory = pattern;
  const size_t star = directory.rfind("*.*");
  if (star != std::string::npos && star + 3 == directory.size()) directory.erase(star);
  if (directory.empty()) directory = ".";
  if (posix::HostPath(directory.c_str(), &m_state->host)) {
    m_state->dir = opendir(m_state->host.c_str());
    m_state->real = RealPathOf(m_state->host);
  }
}

DirectoryListing::~DirectoryListing() {
  if (m_state->dir != nullptr) closedir(m_state->dir);
  delete m_state;
}

bool DirectoryListing::Next(DirectoryEntry* entry) {
  if (m_state->dir == nullptr) return false;
  while (const dirent* d = readdir(m_state->dir)) {
    const std::string name = d->d_name;
    if (name.size() >= sizeof entry->name) continue;  // no Windows name is that long
    const std::string path = m_state->host + "/" + name;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) continue;  // a dangling link lists as nothing
    entry->directory = S_ISDIR(st.st_mode);
    if (entry->directory && name != "." && name != "..") {
      // A link back to this directory or above it would make a tree without end.
      struct stat lst;
      if (lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
        const std::string target = RealPathOf(path);
        const bool above = m_state->real == target ||
                           (m_state->real.compare(0, target.size(), target) == 0 &&
                            (target == "/" || m_state->real[target.size()] == '/'));
        if (target.empty() || above) continue;
      }
    }
    std::memcpy(entry->name, name.c_str(), name.size() + 1);
    entry->hidden = (name[0] == '.' && name != "." && name != "..") || (DosAttributes(path) & kHiddenBit) != 0;
    return true;
  }
  return false;
}

bool SetHidden(const char* path, bool hidden) {
  std::string host;
  if (!posix::HostPath(path, &host)) return false;
  struct stat st;
  if (stat(host.c_str(), &st) != 0) return false;
  unsigned attributes = DosAttributes(host);
  attributes = hidden ? (attributes | kHiddenBit) : (attributes & ~kHiddenBit);
  char value[16];
  std::snprintf(value, sizeof value, "0x%x", attributes);
  return setxattr(host.c_str(), kDosAttributes, value, std::strlen(value), 0) == 0;
}

}  // namespace plat
