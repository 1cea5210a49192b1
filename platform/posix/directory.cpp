// Directory listings on the host. Hidden: a name beginning with a dot, or the hidden bit in the
// DOS-attribute extended attribute that Wine and Samba keep ("user.DOSATTRIB", text "0x…").
// The kind of an entry comes from the directory itself where the file system tells it, so a
// listing costs no look at each file; only links are followed to what they name.
#include "platform/directory.h"

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/statfs.h>
#include <sys/xattr.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/posix/machine.h"
#include "platform/wildcard.h"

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

// File systems that are the kernel's view of itself, not files: a walk never goes in. By the
// magic number statfs gives and by the name the table of mounts gives.
struct PseudoFileSystem {
  unsigned long magic;  // 0: statfs cannot tell it (devtmpfs says it is a tmpfs)
  const char* name;
};
const PseudoFileSystem kPseudoFileSystems[] = {
    {0x9fa0, "proc"},          {0x62656572, "sysfs"},     {0x1cd1, "devpts"},      {0, "devtmpfs"},
    {0x27e0eb, "cgroup"},      {0x63677270, "cgroup2"},   {0x64626720, "debugfs"}, {0x74726163, "tracefs"},
    {0x73636673, "securityfs"}, {0x6165676c, "pstore"},   {0xcafe4a11, "bpf"},     {0x19800202, "mqueue"},
    {0x62656570, "configfs"},  {0x65735543, "fusectl"},   {0x42494e4d, "binfmt_misc"}, {0x958458f6, "hugetlbfs"},
    {0x6e736673, "nsfs"},      {0x0187, "autofs"},        {0xde5e81e4, "efivarfs"}, {0xf97cff8c, "selinuxfs"},
};

bool IsPseudoFileSystem(long type) {
  for (const PseudoFileSystem& fs : kPseudoFileSystems) {
    if (fs.magic != 0 && fs.magic == static_cast<unsigned long>(type)) return true;
  }
  return false;
}

bool IsPseudoFileSystemType(const std::string& type) {
  for (const PseudoFileSystem& fs : kPseudoFileSystems) {
    if (type == fs.name) return true;
  }
  return false;
}

bool IsBelow(const std::string& path, const char* top) {
  const size_t n = std::strlen(top);
  return path.compare(0, n, top) == 0 && (path.size() == n || path[n] == '/');
}

// The devices of the host's pseudo file systems, and of every file system mounted on /proc,
// /sys, /dev or /run or below them (the memory file systems there hold the kernel's and the
// running system's state, not files; one elsewhere, a /tmp, holds real files). From the
// kernel's own table of mounts, read once.
bool IsPseudoDevice(dev_t device) {
  static const std::vector<dev_t> devices = [] {
    std::vector<dev_t> found;
    FILE* table = std::fopen("/proc/self/mountinfo", "re");
    if (table == nullptr) return found;
    char line[4096];
    while (std::fgets(line, sizeof line, table) != nullptr) {
      // id parent major:minor root mount-point options [fields] - type source options
      unsigned major = 0;
      unsigned minor = 0;
      char mountPoint[2048];
      if (std::sscanf(line, "%*s %*s %u:%u %*s %2047s", &major, &minor, mountPoint) != 3) continue;
      const char* dash = std::strstr(line, " - ");
      char type[64] = "";
      if (dash != nullptr) std::sscanf(dash + 3, "%63s", type);
      const std::string point = mountPoint;
      if (IsPseudoFileSystemType(type) || IsBelow(point, "/proc") || IsBelow(point, "/sys") ||
          IsBelow(point, "/dev") || IsBelow(point, "/run")) {
        found.push_back(makedev(major, minor));
      }
    }
    std::fclose(table);
    return found;
  }();
  for (dev_t d : devices) {
    if (d == device) return true;
  }
  return false;
}

}  // namespace

struct DirectoryListing::State {
  DIR* dir = nullptr;
  std::string host;  // the directory listed
  std::string real;  // its real path, once a link asks for it
  std::string pattern;  // the names listed
  FileIdentity identity{};
};

DirectoryListing::DirectoryListing(const char* pattern) : m_state(std::make_unique<State>()) {
  // The directory, then the name pattern after its last separator (or after a drive's colon).
  std::string directory = pattern;
  const size_t cut = directory.find_last_of("\\/:");
  m_state->pattern = cut == std::string::npos ? directory : directory.substr(cut + 1);
  directory.erase(cut == std::string::npos ? 0 : cut + 1);
  if (directory.empty()) directory = ".";
  if (!posix::HostPath(directory.c_str(), &m_state->host)) return;
  DIR* dir = opendir(m_state->host.c_str());
  if (dir == nullptr) return;
  struct stat st;
  struct statfs fs;
  if (fstat(dirfd(dir), &st) != 0 || fstatfs(dirfd(dir), &fs) != 0 || IsPseudoFileSystem(fs.f_type) ||
      IsPseudoDevice(st.st_dev)) {
    closedir(dir);
    return;
  }
  m_state->identity = {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino),
                       static_cast<unsigned long>(st.st_nlink)};
  m_state->dir = dir;
}

DirectoryListing::~DirectoryListing() {
  if (m_state->dir != nullptr) closedir(m_state->dir);
}

bool DirectoryListing::Next(DirectoryEntry* entry) {
  if (m_state->dir == nullptr) return false;
  while (const dirent* d = readdir(m_state->dir)) {
    const size_t length = std::strlen(d->d_name);
    if (length >= sizeof entry->name) continue;  // no Windows name is that long
    // A backslash separates on Windows: such a name has no Windows spelling.
    if (std::strchr(d->d_name, '\\') != nullptr) continue;
    if (!PatternMatchesEverything(m_state->pattern.c_str()) && !MatchesFilePattern(m_state->pattern.c_str(), d->d_name)) {
      continue;
    }
    bool directory = d->d_type == DT_DIR;
    if (d->d_type == DT_LNK || d->d_type == DT_UNKNOWN) {
      const std::string path = m_state->host + "/" + d->d_name;
      struct stat st;
      if (stat(path.c_str(), &st) != 0) continue;  // a dangling link lists as nothing
      // Nothing a link leads to in a pseudo file system is listed.
      if (IsPseudoDevice(st.st_dev)) continue;
      directory = S_ISDIR(st.st_mode);
      if (directory && d->d_type == DT_LNK) {
        // A link back to this directory or above it is no part of the tree below it.
        if (m_state->real.empty()) m_state->real = posix::RealPath(m_state->host);
        const std::string target = posix::RealPath(path);
        if (target.empty() || IsBelow(m_state->real, target == "/" ? "" : target.c_str())) continue;
      }
    }
    std::memcpy(entry->name, d->d_name, length + 1);
    entry->directory = directory;
    return true;
  }
  return false;
}

bool DirectoryListing::IsHidden(const DirectoryEntry& entry) {
  const std::string name = entry.name;
  if (name == "." || name == "..") return false;
  return name[0] == '.' || (DosAttributes(m_state->host + "/" + name) & kHiddenBit) != 0;
}

bool DirectoryListing::Identity(FileIdentity* id) const {
  if (m_state->dir == nullptr) return false;
  *id = m_state->identity;
  return true;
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
