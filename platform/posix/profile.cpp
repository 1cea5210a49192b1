// The private-profile functions on the machine, held to the behaviour recorded from the Windows
// API as Wine implements it: the files kept parsed, the batch, and the calls. The text is read
// and written by platform/ini_text.h, the files by profile_file.h.
#include "platform/profile.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ini_text.h"
#include "platform/posix/machine.h"
#include "platform/posix/profile_file.h"

namespace plat {

using posix::ProfilePath;

namespace {

thread_local unsigned long g_lastError = 0;

enum : unsigned long {
  kErrorFileNotFound = 2,
  kErrorPathNotFound = 3,
  kErrorAccessDenied = 5,
};

// ---- Files kept parsed. ----

// A parsed file is kept while the file on disk is the same one: the same identity, size and
// times of its last change and last status change, and that time of last change well away from
// the moment the file was read. A write gives a file the time of its moment, within one tick of
// the file system's clock (FAT keeps times to two seconds): a change within the tick of the read
// would not show. A time well before the read, or well after it (a copied file, a skewed clock:
// the owner can set any), cannot be the time of such a write, so such a file is kept parsed.
struct KeptFile {
  std::string host;
  struct stat read;
  struct timespec readAt;
  bool ownWrite;  // written by this process, from this very profile
  ini::Profile profile;
};
std::vector<KeptFile> g_kept;  // the most recently used first
constexpr size_t kKeptFiles = 8;
// A change within one tick of the file system's clock keeps the time of the last change; a
// file changed less than this long before it was read is read again each time.
constexpr time_t kClockMargin = 1;

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool Unchanged(const KeptFile& kept, const struct stat& now) {
  const struct stat& then = kept.read;
  // The status change time too: it moves with every write, also one that puts the time of the
  // last change back.
  return then.st_dev == now.st_dev && then.st_ino == now.st_ino && then.st_size == now.st_size &&
         SameTime(then.st_mtim, now.st_mtim) && SameTime(then.st_ctim, now.st_ctim) &&
         (kept.ownWrite || now.st_mtim.tv_sec + kClockMargin < kept.readAt.tv_sec ||
          now.st_mtim.tv_sec > kept.readAt.tv_sec + kClockMargin);
}

void ForgetFile(const std::string& host) {
  for (size_t i = 0; i < g_kept.size(); ++i) {
    if (g_kept[i].host == host) {
      g_kept.erase(g_kept.begin() + static_cast<long>(i));
      return;
    }
  }
}

void Keep(KeptFile file) {
  g_kept.insert(g_kept.begin(), std::move(file));
  if (g_kept.size() > kKeptFiles) g_kept.pop_back();
}

// The parsed file, or null when there is no file (then *unreadable tells a file that is there
// but cannot be read). Valid until the next call.
ini::Profile* LoadProfile(const ProfilePath& path, bool* unreadable = nullptr) {
  const std::string& host = path.host;
  if (unreadable != nullptr) *unreadable = false;
  struct stat now;
  if (stat(host.c_str(), &now) != 0) {
    ForgetFile(host);
    if (unreadable != nullptr) *unreadable = errno != ENOENT && errno != ENOTDIR;
    return nullptr;
  }
  if (!S_ISREG(now.st_mode)) {  // a directory, a FIFO, a device: no file, and none can be written in its place
    ForgetFile(host);
    if (unreadable != nullptr) *unreadable = true;
    return nullptr;
  }
  for (size_t i = 0; i < g_kept.size(); ++i) {
    if (g_kept[i].host != host) continue;
    if (Unchanged(g_kept[i], now)) {
      std::rotate(g_kept.begin(), g_kept.begin() + static_cast<long>(i), g_kept.begin() + static_cast<long>(i) + 1);
      return &g_kept.front().profile;
    }
    g_kept.erase(g_kept.begin() + static_cast<long>(i));
    break;
  }
  KeptFile file;
  std::string raw;
  clock_gettime(CLOCK_REALTIME, &file.readAt);
  file.ownWrite = false;
  if (!posix::ReadProfileFile(path, &raw, &file.read)) {
    if (unreadable != nullptr) *unreadable = true;
    return nullptr;
  }
  file.host = host;
  file.profile = ini::Parse(raw);
  Keep(std::move(file));
  return &g_kept.front().profile;
}

// After this process rewrote a file: its parse is what was written, kept as long as nobody
// else changes the file.
void KeepOwnWrite(const std::string& host, const std::string& bytes) {
  ForgetFile(host);
  KeptFile file;
  if (stat(host.c_str(), &file.read) != 0) return;
  clock_gettime(CLOCK_REALTIME, &file.readAt);
  file.ownWrite = true;
  file.host = host;
  file.profile = ini::Parse(bytes);
  Keep(std::move(file));
}

// Replaces the file with the bytes, and keeps their parse; false when it could not be replaced
// (it is then as it was).
bool Rewrite(const ProfilePath& path, const std::string& bytes) {
  ForgetFile(path.host);
  ProfilePath target;
  if (!posix::RewriteTarget(path, &target) || !posix::ReplaceProfileFile(target, bytes)) return false;
  KeepOwnWrite(path.host, bytes);
  return true;
}

// ---- The batch. ----

struct Batch {
  Batch(ProfilePath file, ini::Profile profile) : path(std::move(file)), writes(std::move(profile)) {}

  ProfilePath path;
  ini::BatchedWrites writes;
  bool exists = false;      // the file was there when the batch began
  bool unreadable = false;  // there, but it cannot be read
  bool readOnly = false;    // or its directory not writable: it cannot be replaced
  bool readOnlyAttribute = false;  // Windows opens it for writing first, and fails even to write nothing new
};
std::unique_ptr<Batch> g_batch;

bool WriteInBatch(Batch& batch, const char* section, const char* key, const char* value) {
  if (batch.unreadable) {
    g_lastError = kErrorAccessDenied;
    return false;
  }
  if (batch.readOnlyAttribute) {
    g_lastError = kErrorAccessDenied;
    return false;
  }
  if (!batch.writes.WouldChange(section, key, value)) return true;
  if (batch.readOnly) {
    g_lastError = kErrorAccessDenied;
    return false;
  }
  batch.writes.Write(section, key, value);
  return true;
}

}  // namespace

bool WindowsDirectory(char* buffer, unsigned size) {
  if (std::strlen(posix::kWindowsDirectory) >= size) return false;
  std::strcpy(buffer, posix::kWindowsDirectory);
  return true;
}

unsigned long LastError() { return g_lastError; }

void ClearLastError() { g_lastError = 0; }

unsigned long GetProfileValue(const char* section, const char* key, const char* defaultValue,
                              char* buffer, unsigned long size, const char* fileName) {
  if (buffer == nullptr || size == 0) return 0;
  ProfilePath path;
  ini::Profile* file = nullptr;
  bool unreadable = false;
  if (fileName != nullptr && posix::ResolveProfilePath(fileName, &path)) {
    if (g_batch != nullptr && g_batch->path.host == path.host) {
      if (g_batch->exists || g_batch->writes.changed()) file = &g_batch->writes.profile();
    } else {
      file = LoadProfile(path, &unreadable);
    }
  }
  // As Windows tells them apart: no file (or no regular one, which is no settings file), and a
  // file that is there but could not be read (an I/O error, no permission).
  if (file == nullptr) {
    struct stat st;
    const bool special = unreadable && stat(path.host.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
    g_lastError = unreadable && !special ? kErrorAccessDenied : kErrorFileNotFound;
  }
  ini::Profile none;
  return ini::Read(file != nullptr ? *file : none, section, key, defaultValue, buffer, size, &g_lastError);
}

bool WriteProfileValue(const char* section, const char* key, const char* value, const char* fileName) {
  if (section == nullptr) {
    g_lastError = key != nullptr ? static_cast<unsigned long>(kErrorFileNotFound) : 0ul;
    return false;
  }
  ProfilePath path;
  if (fileName == nullptr || !posix::ResolveProfilePath(fileName, &path)) {
    g_lastError = kErrorPathNotFound;
    return false;
  }
  struct stat st;
  const std::string directory = path.host.substr(0, path.host.rfind('/'));
  if (stat(directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    g_lastError = kErrorPathNotFound;
    return false;
  }
  if (g_batch != nullptr && g_batch->path.host == path.host) return WriteInBatch(*g_batch, section, key, value);
  bool unreadable = false;
  ini::Profile* kept = LoadProfile(path, &unreadable);
  if (unreadable) {
    // A file that is there but cannot be read is never taken for no file and replaced.
    g_lastError = kErrorAccessDenied;
    return false;
  }
  const bool exists = kept != nullptr;
  // Windows refuses to write a read-only file, also to an administrator, and also a write that
  // would change nothing: it opens the file for writing first.
  if (exists && posix::IsReadOnlyOnHost(path.host)) {
    g_lastError = kErrorAccessDenied;
    return false;
  }
  ini::Profile profile = exists ? *kept : ini::Parse(std::string());
  if (!ini::ApplyWrite(profile, section, key, value)) return true;
  if (!Rewrite(path, ini::Serialize(profile))) {
    g_lastError = kErrorAccessDenied;
    return false;
  }
  return true;
}

ProfileWriteBatch::ProfileWriteBatch(const char* fileName) {
  ProfilePath path;
  if (g_batch != nullptr || fileName == nullptr || !posix::ResolveProfilePath(fileName, &path)) return;
  bool unreadable = false;
  ini::Profile* kept = LoadProfile(path, &unreadable);
  g_batch = std::make_unique<Batch>(path, kept != nullptr ? *kept : ini::Parse(std::string()));
  g_batch->exists = kept != nullptr;
  g_batch->unreadable = unreadable;
  // Where the file cannot be replaced, every write that changes something is refused, as the
  // rewrite of a write made alone would be. The directory the rewrite writes in is that of the
  // file a link leads to.
  ProfilePath target;
  g_batch->readOnlyAttribute = kept != nullptr && posix::IsReadOnlyOnHost(path.host);
  g_batch->readOnly = g_batch->readOnlyAttribute || !posix::RewriteTarget(path, &target) ||
                      access(target.host.substr(0, target.host.rfind('/')).c_str(), W_OK) != 0;
  m_owner = true;
}

bool ProfileWriteBatch::End() {
  if (!m_owner) return true;
  m_owner = false;
  const std::unique_ptr<Batch> batch = std::move(g_batch);
  // A rewrite that fails now (a disk that filled meanwhile) leaves the file as it was.
  return !batch->writes.changed() || Rewrite(batch->path, batch->writes.Bytes());
}

ProfileWriteBatch::~ProfileWriteBatch() { End(); }

}  // namespace plat
