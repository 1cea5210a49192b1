// The private-profile functions on the machine, held to the behaviour recorded from the Windows
// API as Wine implements it (tests/data/profile-cases.json): how lines, headers, comments and quotes are
// read, how lists are cut to the buffer, and how a write rewrites the file.
#include "platform/profile.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/ascii.h"
#include "platform/posix/ansi.h"
#include "platform/posix/machine.h"
#include "platform/posix/profile_stats.h"

namespace plat {

namespace {

thread_local unsigned long g_lastError = 0;

enum : unsigned long {
  kErrorFileNotFound = 2,
  kErrorPathNotFound = 3,
  kErrorAccessDenied = 5,
  kErrorInvalidParameter = 87,
};

// ---- Text encodings: the file's text is handled in the ANSI code page (1252). ----

enum class Encoding { kAnsi, kUtf8, kUtf16 };

std::string Decode(const std::string& raw, Encoding* encoding) {
  if (raw.size() >= 3 && raw.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    *encoding = Encoding::kUtf8;
    std::string out;
    for (size_t i = 3; i < raw.size();) {
      const unsigned char c = static_cast<unsigned char>(raw[i]);
      unsigned cp = c;
      size_t n = 1;
      if (c >= 0xF0 && i + 3 < raw.size() + 0) {
        cp = ((c & 0x07u) << 18) | ((raw[i + 1] & 0x3Fu) << 12) | ((raw[i + 2] & 0x3Fu) << 6) | (raw[i + 3] & 0x3Fu);
        n = 4;
      } else if (c >= 0xE0 && i + 2 < raw.size()) {
        cp = ((c & 0x0Fu) << 12) | ((raw[i + 1] & 0x3Fu) << 6) | (raw[i + 2] & 0x3Fu);
        n = 3;
      } else if (c >= 0xC0 && i + 1 < raw.size()) {
        cp = ((c & 0x1Fu) << 6) | (raw[i + 1] & 0x3Fu);
        n = 2;
      }
      out += posix::AnsiOfCodePoint(cp);
      i += n;
    }
    return out;
  }
  if (raw.size() >= 2 && raw.compare(0, 2, "\xFF\xFE") == 0) {
    *encoding = Encoding::kUtf16;
    std::string out;
    for (size_t i = 2; i + 1 < raw.size(); i += 2) {
      out += posix::AnsiOfCodePoint(static_cast<unsigned char>(raw[i]) | (static_cast<unsigned char>(raw[i + 1]) << 8));
    }
    return out;
  }
  *encoding = Encoding::kAnsi;
  return raw;
}

std::string Encode(const std::string& text, Encoding encoding) {
  if (encoding == Encoding::kAnsi) return text;
  if (encoding == Encoding::kUtf8) return "\xEF\xBB\xBF" + posix::Utf8OfAnsi(text);
  std::string out = "\xFF\xFE";
  for (char ch : text) {
    const unsigned cp = posix::CodePointOfAnsi(static_cast<unsigned char>(ch));
    out += static_cast<char>(cp & 0xFF);
    out += static_cast<char>(cp >> 8);
  }
  return out;
}

// ---- The file as sections of entries. ----

struct Entry {
  std::string name;
  bool hasValue;  // a line without '=' (a comment, "noeq", "[T") is kept but is no key
  std::string value;
};

struct Section {
  Section(std::string sectionName, bool hasHeader, std::vector<Entry> sectionEntries)
      : name(std::move(sectionName)), header(hasHeader), entries(std::move(sectionEntries)) {}

  std::string name;  // "" for the lines before the first header, and for "[]"
  bool header;       // written back as "[name]"
  std::vector<Entry> entries;
  // The first entry of each key name, letter case folded; built when a key is first looked up,
  // so that a section of thousands of keys costs no walk for each.
  std::unordered_map<std::string, size_t> index;
  bool indexed = false;
};

struct Profile {
  Encoding encoding = Encoding::kAnsi;
  std::vector<Section> sections;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trimmed(const std::string& s) {
  size_t begin = 0;
  size_t end = s.size();
  while (begin < end && IsBlank(s[begin])) ++begin;
  while (end > begin && IsBlank(s[end - 1])) --end;
  return s.substr(begin, end - begin);
}

std::string LeadingTrimmed(const char* s) {
  while (IsBlank(*s)) ++s;
  return s;
}

bool SameName(const std::string& a, const std::string& b) {
  return EqualIgnoringCase(a.data(), a.size(), b.data(), b.size());
}

Profile Parse(const std::string& raw) {
  Profile profile;
  const std::string text = Decode(raw, &profile.encoding);
  profile.sections.push_back({"", false, {}});
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end;
    if (start < text.size() && text[start] == '\r' && start + 1 < text.size() && text[start + 1] == '\n') ++start;
    if (start < text.size()) ++start;
    const size_t nul = line.find('\0');
    if (nul != std::string::npos) line.erase(nul);  // the rest of a line after a NUL is lost
    line = Trimmed(line);
    if (line.empty()) continue;
    if (line[0] == '[') {
      const size_t close = line.rfind(']');
      if (close != std::string::npos) {
        const std::string name = Trimmed(line.substr(1, close - 1));
        profile.sections.push_back({name, !name.empty(), {}});
        continue;
      }
    }
    const size_t eq = line.find('=');
    Entry entry;
    if (eq == std::string::npos) {
      entry = {line, false, std::string()};
    } else {
      entry = {Trimmed(line.substr(0, eq)), true, Trimmed(line.substr(eq + 1))};
    }
    profile.sections.back().entries.push_back(std::move(entry));
  }
  return profile;
}

std::string Serialize(const Profile& profile) {
  std::string text;
  for (const Section& section : profile.sections) {
    if (section.header) text += "[" + section.name + "]\r\n";
    for (const Entry& e : section.entries) {
      text += e.name;
      if (e.hasValue) text += "=" + e.value;
      text += "\r\n";
    }
  }
  return Encode(text, profile.encoding);
}

Section* FindSection(Profile& profile, const std::string& name) {
  for (Section& s : profile.sections) {
    if (SameName(s.name, name)) return &s;
  }
  return nullptr;
}

std::string Folded(const std::string& name) {
  std::string folded = name;
  for (char& c : folded) c = AsciiUpper(c);
  return folded;
}

Entry* FindKey(Section& section, const std::string& key) {
  if (!section.indexed) {
    section.index.clear();
    for (size_t i = 0; i < section.entries.size(); ++i) {
      if (section.entries[i].hasValue) section.index.emplace(Folded(section.entries[i].name), i);
    }
    section.indexed = true;
  }
  const auto found = section.index.find(Folded(key));
  return found != section.index.end() ? &section.entries[found->second] : nullptr;
}

void AppendEntry(Section& section, Entry entry) {
  if (section.indexed && entry.hasValue) section.index.emplace(Folded(entry.name), section.entries.size());
  section.entries.push_back(std::move(entry));
}

void EraseEntry(Section& section, Entry* entry) {
  section.entries.erase(section.entries.begin() + (entry - section.entries.data()));
  section.indexed = false;
}

// ---- Files. ----

// As Wine spells it.
const char kWindowsDirectory[] = "C:\\windows";

// A bare name lives in the Windows directory; anything with a path is taken from the current
// directory.
bool ProfileHostPath(const char* fileName, std::string* host) {
  if (std::strpbrk(fileName, "\\/:") == nullptr) {
    return posix::HostPath((std::string(kWindowsDirectory) + "\\" + fileName).c_str(), host);
  }
  return posix::HostPath(fileName, host);
}

unsigned long g_filesRead = 0;

// Only a regular file is read, opened without blocking: a FIFO or a device under an INI file's
// name would hold the reader up or never end. A file growing while it is read is read no
// further than a bound past the size it had.
bool ReadWholeFile(const std::string& host, std::string* bytes, struct stat* info) {
  const int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct stat& st = *info;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return false;
  }
  ++g_filesRead;
  const unsigned long long most = static_cast<unsigned long long>(st.st_size) + (1ull << 26);
  bytes->clear();
  char chunk[8192];
  ssize_t n;
  while ((n = read(fd, chunk, sizeof chunk)) > 0 && bytes->size() <= most) bytes->append(chunk, static_cast<size_t>(n));
  close(fd);
  return n == 0;
}

// The file a rewrite replaces: the one a link of that name leads to (the settings stay where the
// link says, and the link stays a link), else the name itself.
std::string RewriteTarget(const std::string& host) {
  struct stat st;
  if (lstat(host.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return host;
  char resolved[PATH_MAX];
  if (realpath(host.c_str(), resolved) != nullptr) return resolved;
  // A link to a file not there yet: the file is made where it points, as Windows writes
  // through a link.
  const ssize_t n = readlink(host.c_str(), resolved, sizeof resolved - 1);
  if (n <= 0) return host;
  const std::string pointed(resolved, static_cast<size_t>(n));
  return pointed[0] == '/' ? pointed : host.substr(0, host.rfind('/') + 1) + pointed;
}

// The umask, without changing it even for a moment.
mode_t CurrentUmask() {
  FILE* status = std::fopen("/proc/self/status", "re");
  if (status != nullptr) {
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr) {
      unsigned mask = 0;
      if (std::sscanf(line, "Umask: %o", &mask) == 1) {
        std::fclose(status);
        return static_cast<mode_t>(mask);
      }
    }
    std::fclose(status);
  }
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

// A rewrite's temporary is "<name>.qvptmp.XXXXXX" beside the file, held under an exclusive lock
// while it is written: one whose lock can be taken was left by a rewrite that never ended (a
// kill, a file size limit), and goes. Nothing else does, whatever its name.
const char kTemporaryInfix[] = ".qvptmp.";

void RemoveLeftTemporaries(const std::string& target) {
  const size_t slash = target.rfind('/');
  const std::string directory = slash == 0 ? "/" : target.substr(0, slash);
  const std::string prefix = target.substr(slash + 1) + kTemporaryInfix;
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) return;
  static const char kRandom[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  while (const dirent* d = readdir(dir)) {
    const std::string name = d->d_name;
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0 ||
        name.find_first_not_of(kRandom, prefix.size()) != std::string::npos) {
      continue;
    }
    const int fd = openat(dirfd(dir), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0) {
      unlinkat(dirfd(dir), name.c_str(), 0);
    }
    close(fd);
  }
  closedir(dir);
}

// The user's file stays the user's: its owner and group (where this process may set them), its
// mode and its extended attributes (the hidden attribute among them) go to the new file.
void KeepOwnership(int fd, const std::string& target, const struct stat& st) {
  if (fchown(fd, st.st_uid, st.st_gid) != 0 && fchown(fd, static_cast<uid_t>(-1), st.st_gid) != 0) {
    // Not this process's to give away: the file becomes its writer's, as any rewrite would.
  }
  fchmod(fd, st.st_mode & 07777);
  const ssize_t size = listxattr(target.c_str(), nullptr, 0);
  if (size <= 0) return;
  std::vector<char> names(static_cast<size_t>(size));
  const ssize_t got = listxattr(target.c_str(), names.data(), names.size());
  for (ssize_t at = 0; at < got; at += static_cast<ssize_t>(std::strlen(names.data() + at)) + 1) {
    const char* name = names.data() + at;
    const ssize_t length = getxattr(target.c_str(), name, nullptr, 0);
    if (length < 0) continue;
    std::vector<char> value(static_cast<size_t>(length) + 1);
    const ssize_t read = getxattr(target.c_str(), name, value.data(), value.size());
    if (read >= 0) fsetxattr(fd, name, value.data(), static_cast<size_t>(read), 0);
  }
}

// Writes beside the file and renames over it, so that a crash or a full disk never leaves a
// half-written file. A file with several names (hard links) is replaced under this name only:
// the whole-file promise is kept, and the other names keep what they had.
bool ReplaceFile(const std::string& host, const std::string& bytes) {
  const std::string target = RewriteTarget(host);
  RemoveLeftTemporaries(target);
  // Locked once made; one that another rewrite's clean-up removed in between is made anew.
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    temporary = target + kTemporaryInfix + "XXXXXX";
    fd = mkostemp(&temporary[0], O_CLOEXEC);
    if (fd < 0) return false;
    struct stat made;
    if (flock(fd, LOCK_EX) != 0 || fstat(fd, &made) != 0 || made.st_nlink == 0) {
      close(fd);
      fd = -1;
    }
  }
  if (fd < 0) return false;
  bool ok = true;
  for (size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  ok = ok && fsync(fd) == 0;
  struct stat st;
  if (stat(target.c_str(), &st) == 0) {
    KeepOwnership(fd, target, st);
  } else {
    // A new file as any new file of this process: the umask says who may read it.
    ok = fchmod(fd, 0666 & ~CurrentUmask()) == 0 && ok;
  }
  if (ok && rename(temporary.c_str(), target.c_str()) == 0) {
    close(fd);
    return true;
  }
  unlink(temporary.c_str());
  close(fd);
  return false;
}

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
  Profile profile;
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

// The parsed file at host, or null when there is no file (then *unreadable tells a file that is
// there but cannot be read). Valid until the next call.
Profile* LoadProfile(const std::string& host, bool* unreadable = nullptr) {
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
  if (!ReadWholeFile(host, &raw, &file.read)) {
    if (unreadable != nullptr) *unreadable = true;
    return nullptr;
  }
  file.host = host;
  file.profile = Parse(raw);
  g_kept.insert(g_kept.begin(), std::move(file));
  if (g_kept.size() > kKeptFiles) g_kept.pop_back();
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
  file.profile = Parse(bytes);
  g_kept.insert(g_kept.begin(), std::move(file));
  if (g_kept.size() > kKeptFiles) g_kept.pop_back();
}

// ---- Writes. ----

// Applies one write to a parsed file, as WritePrivateProfileStringA does to the file: a null
// value deletes the key, a null key the section. Whether anything changed.
bool ApplyWrite(Profile& profile, const char* section, const char* key, const char* value) {
  const std::string sectionName = Trimmed(section);
  Section* target = FindSection(profile, sectionName);
  if (key == nullptr) {
    if (target == nullptr) return false;
    profile.sections.erase(profile.sections.begin() + (target - profile.sections.data()));
    return true;
  }
  if (value == nullptr) {
    if (target == nullptr) return false;
    Entry* e = FindKey(*target, Trimmed(key));
    if (e == nullptr) return false;
    EraseEntry(*target, e);
    return true;
  }
  const std::string newValue = LeadingTrimmed(value);
  if (target == nullptr) {
    profile.sections.push_back({LeadingTrimmed(section), true, {}});
    target = &profile.sections.back();
  }
  if (Entry* e = FindKey(*target, Trimmed(key))) {
    if (e->value == newValue) return false;
    e->value = newValue;
    return true;
  }
  AppendEntry(*target, {LeadingTrimmed(key), true, newValue});
  return true;
}

// A write whose result, kept in memory, is exactly what reading the rewritten file back gives
// once its names and value are trimmed: no line breaks, no key that would read as a header or
// split at another '=', no byte that the file's Unicode form cannot carry.
bool IsPlainWrite(const Profile& profile, const char* section, const char* key, const char* value) {
  auto plain = [&profile](const char* text) {
    if (text == nullptr) return true;
    for (const char* p = text; *p != '\0'; ++p) {
      const unsigned char c = static_cast<unsigned char>(*p);
      if (c == '\r' || c == '\n') return false;
      if (profile.encoding != Encoding::kAnsi && posix::AnsiOfCodePoint(posix::CodePointOfAnsi(c)) != *p) return false;
    }
    return true;
  };
  if (!plain(section) || !plain(key) || !plain(value) || Trimmed(section).empty()) return false;
  if (key == nullptr) return true;
  const std::string name = Trimmed(key);
  return name.find('=') == std::string::npos && (name.empty() || name[0] != '[');
}

// The writes of one batch, kept in memory until the batch ends. Written one by one, each write
// rewrites the file, and the next reads it back: the profile kept is what that reading gives
// (names and values trimmed). The file's bytes are those of the last write that changed
// anything, as that write wrote them: blanks after a name or a value that it wrote stay.
struct Batch {
  std::string host;
  Profile profile;
  bool exists;      // the file was there when the batch began
  bool unreadable;  // there, but it cannot be read
  bool readOnly;    // or its directory not writable: it cannot be replaced
  bool normalized;  // a write kept in the profile is what writing and reading it back gives
  bool changed;
  // The last write that changed anything: its file whole (a write the profile could not keep
  // exactly), or how it differs from the profile kept.
  std::string lastFile;
  bool lastWhole = false;
  long lastSection = -1;  // a section it added, or the one it wrote a key in
  long lastEntry = -1;    // the entry it set or added
  bool lastAdded = false;
  std::string lastSectionName;
  std::string lastKey;
  std::string lastValue;
};
Batch* g_batch = nullptr;

// Whether writing the profile and reading it back gives it again: not so while a section after
// the first has no header ("[]" reads as one, and its lines join the section before once
// written back).
bool IsSettled(const Profile& profile) {
  for (size_t i = 1; i < profile.sections.size(); ++i) {
    if (!profile.sections[i].header || profile.sections[i].name.empty()) return false;
  }
  return true;
}

// Whether the write, made to the file as the profile stands for it, would change it.
bool WouldChange(Profile& profile, const char* section, const char* key, const char* value) {
  Section* target = FindSection(profile, Trimmed(section));
  if (key == nullptr) return target != nullptr;
  if (target == nullptr) return value != nullptr;
  Entry* e = FindKey(*target, Trimmed(key));
  if (value == nullptr) return e != nullptr;
  return e == nullptr || e->value != LeadingTrimmed(value);
}

bool WriteInBatch(Batch& batch, const char* section, const char* key, const char* value) {
  if (batch.unreadable) {
    g_lastError = kErrorAccessDenied;
    return false;
  }
  if (batch.readOnly) {
    // Windows refuses to write a read-only file; a write that changes nothing still succeeds.
    if (!WouldChange(batch.profile, section, key, value)) return true;
    g_lastError = kErrorAccessDenied;
    return false;
  }
  if (!WouldChange(batch.profile, section, key, value)) return true;
  batch.changed = true;
  if (!batch.normalized || !IsPlainWrite(batch.profile, section, key, value)) {
    // Kept by the long way: the write as written, and the file read back.
    ApplyWrite(batch.profile, section, key, value);
    batch.lastFile = Serialize(batch.profile);
    batch.lastWhole = true;
    batch.profile = Parse(batch.lastFile);
    batch.normalized = IsSettled(batch.profile);
    return true;
  }
  batch.lastWhole = false;
  batch.lastEntry = -1;
  batch.lastSection = -1;
  batch.lastAdded = false;
  const std::string s = Trimmed(section);
  if (key == nullptr || value == nullptr) {
    ApplyWrite(batch.profile, s.c_str(), key == nullptr ? nullptr : Trimmed(key).c_str(), nullptr);
    return true;
  }
  const std::string k = Trimmed(key);
  const std::string v = Trimmed(value);
  Section* before = FindSection(batch.profile, s);
  const bool newSection = before == nullptr;
  const bool newKey = newSection || FindKey(*before, k) == nullptr;
  ApplyWrite(batch.profile, s.c_str(), k.c_str(), v.c_str());
  Section* target = FindSection(batch.profile, s);
  Entry* e = FindKey(*target, k);
  batch.lastSection = target - batch.profile.sections.data();
  batch.lastEntry = e - target->entries.data();
  batch.lastAdded = newKey;
  batch.lastSectionName = newSection ? LeadingTrimmed(section) : target->name;
  batch.lastKey = LeadingTrimmed(key);
  batch.lastValue = LeadingTrimmed(value);
  return true;
}

// The file's bytes at the end of a batch.
std::string BatchFile(Batch& batch) {
  if (batch.lastWhole) return batch.lastFile;
  if (batch.lastEntry >= 0) {
    Section& section = batch.profile.sections[static_cast<size_t>(batch.lastSection)];
    Entry& entry = section.entries[static_cast<size_t>(batch.lastEntry)];
    entry.value = batch.lastValue;
    if (batch.lastAdded) entry.name = batch.lastKey;
    section.name = batch.lastSectionName;
  }
  return Serialize(batch.profile);
}

// ---- Copying into the caller's buffer. ----

// Copies a value or a default: one pair of equal quotes around it is dropped; cut to size - 1.
// When the cut leaves room for no more than the text, its last character goes as well, as the
// recorded behaviour has it.
unsigned long CopyEntry(char* buffer, unsigned long size, const std::string& value) {
  const char* text = value.c_str();
  bool quoted = false;
  if ((text[0] == '\'' || text[0] == '"') && text[1] != '\0' && value.back() == text[0]) {
    quoted = true;
    ++text;
  }
  const size_t length = std::strlen(text);  // with the closing quote, when quoted
  size_t copied = length < size - 1 ? length : size - 1;
  if (quoted && size >= length && copied > 0) --copied;
  std::memcpy(buffer, text, copied);
  buffer[copied] = '\0';
  return static_cast<unsigned long>(copied);
}

// Names, each ended by a NUL and the list by one more, within size bytes. A list that does not
// fit whole is cut, its last name ended by a single NUL, and size - 2 is returned.
unsigned long CopyList(char* buffer, unsigned long size, const std::vector<std::string>& names) {
  unsigned long remaining = size - 1;
  char* p = buffer;
  for (const std::string& name : names) {
    if (name.size() + 1 > remaining) {
      if (remaining > 0) {
        std::memcpy(p, name.data(), remaining - 1);
        p[remaining - 1] = '\0';
      }
      return size - 2;
    }
    std::memcpy(p, name.c_str(), name.size() + 1);
    p += name.size() + 1;
    remaining -= static_cast<unsigned long>(name.size() + 1);
  }
  if (remaining == 0) return size - 2;
  *p = '\0';
  return static_cast<unsigned long>(p - buffer);
}

std::string TrimmedDefault(const char* defaultValue) {
  std::string value = defaultValue != nullptr ? defaultValue : "";
  while (value.size() > 1 && value.back() == ' ') value.pop_back();
  return value;
}

}  // namespace

bool WindowsDirectory(char* buffer, unsigned size) {
  if (std::strlen(kWindowsDirectory) >= size) return false;
  std::strcpy(buffer, kWindowsDirectory);
  return true;
}

unsigned long LastError() { return g_lastError; }

void ClearLastError() { g_lastError = 0; }

unsigned long GetProfileValue(const char* section, const char* key, const char* defaultValue,
                              char* buffer, unsigned long size, const char* fileName) {
  if (buffer == nullptr || size == 0) return 0;
  std::string host;
  Profile* file = nullptr;
  if (fileName != nullptr && ProfileHostPath(fileName, &host)) {
    if (g_batch != nullptr && g_batch->host == host) {
      if (g_batch->exists || g_batch->changed) file = &g_batch->profile;
    } else {
      file = LoadProfile(host);
    }
  }
  if (file == nullptr) g_lastError = kErrorFileNotFound;
  Profile none;
  Profile& profile = file != nullptr ? *file : none;

  if (section == nullptr) {
    // The section list; the default is never used for it.
    if (size == 1) {
      buffer[0] = '\0';
      return 0;
    }
    std::vector<std::string> names;
    for (const Section& s : profile.sections) {
      if (!s.name.empty()) names.push_back(s.name);
    }
    return CopyList(buffer, size, names);
  }
  const std::string sectionName = Trimmed(section);
  if (key == nullptr) {
    if (size == 1) {
      buffer[0] = '\0';
      g_lastError = kErrorInvalidParameter;
      return 0;
    }
    std::vector<std::string> names;
    if (Section* s = FindSection(profile, sectionName)) {
      for (const Entry& e : s->entries) {
        if (e.hasValue && (e.name.empty() || e.name[0] != ';')) names.push_back(e.name);
      }
    }
    if (size > 2 && !names.empty() && !names[0].empty()) return CopyList(buffer, size, names);
    return CopyEntry(buffer, size, defaultValue != nullptr ? defaultValue : "");
  }
  if (Section* s = FindSection(profile, sectionName)) {
    if (Entry* e = FindKey(*s, Trimmed(key))) return CopyEntry(buffer, size, e->value);
  }
  return CopyEntry(buffer, size, TrimmedDefault(defaultValue));
}

bool WriteProfileValue(const char* section, const char* key, const char* value, const char* fileName) {
  if (section == nullptr) {
    g_lastError = key != nullptr ? static_cast<unsigned long>(kErrorFileNotFound) : 0ul;
    return false;
  }
  std::string host;
  if (fileName == nullptr || !ProfileHostPath(fileName, &host)) {
    g_lastError = kErrorPathNotFound;
    return false;
  }
  struct stat st;
  const std::string directory = host.substr(0, host.rfind('/'));
  if (stat(directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    g_lastError = kErrorPathNotFound;
    return false;
  }
  if (g_batch != nullptr && g_batch->host == host) return WriteInBatch(*g_batch, section, key, value);
  bool unreadable = false;
  Profile* kept = LoadProfile(host, &unreadable);
  if (unreadable) {
    // A file that is there but cannot be read is never taken for no file and replaced.
    g_lastError = kErrorAccessDenied;
    return false;
  }
  const bool exists = kept != nullptr;
  Profile profile = exists ? *kept : Profile();
  if (!exists) profile.sections.push_back({"", false, {}});
  if (!ApplyWrite(profile, section, key, value)) return true;
  // Windows refuses to write a read-only file, also to an administrator.
  if (exists && posix::IsReadOnlyOnHost(host)) {
    g_lastError = kErrorAccessDenied;
    return false;
  }
  ForgetFile(host);
  const std::string bytes = Serialize(profile);
  if (!ReplaceFile(host, bytes)) {
    g_lastError = kErrorAccessDenied;
    return false;
  }
  KeepOwnWrite(host, bytes);
  return true;
}

ProfileWriteBatch::ProfileWriteBatch(const char* fileName) {
  std::string host;
  if (g_batch != nullptr || fileName == nullptr || !ProfileHostPath(fileName, &host)) return;
  bool unreadable = false;
  Profile* kept = LoadProfile(host, &unreadable);
  g_batch = new Batch();
  g_batch->host = host;
  g_batch->profile = kept != nullptr ? *kept : Profile();
  g_batch->exists = kept != nullptr;
  g_batch->unreadable = unreadable;
  // Where the file cannot be replaced, every write that changes something is refused, as the
  // rewrite of a write made alone would be.
  // The directory the rewrite writes in: that of the file a link leads to.
  const std::string target = RewriteTarget(host);
  const std::string directory = target.substr(0, target.rfind('/'));
  g_batch->readOnly = (kept != nullptr && posix::IsReadOnlyOnHost(host)) || access(directory.c_str(), W_OK) != 0;
  g_batch->normalized = false;
  g_batch->changed = false;
  if (kept == nullptr) g_batch->profile.sections.push_back({"", false, {}});
  m_owner = true;
}

ProfileWriteBatch::~ProfileWriteBatch() {
  if (!m_owner) return;
  Batch* batch = g_batch;
  g_batch = nullptr;
  if (batch->changed) {
    // A rewrite that fails now (a disk that filled meanwhile) leaves the file as it was.
    ForgetFile(batch->host);
    const std::string bytes = BatchFile(*batch);
    if (ReplaceFile(batch->host, bytes)) KeepOwnWrite(batch->host, bytes);
  }
  delete batch;
}

namespace posix {

unsigned long ProfileFilesRead() { return g_filesRead; }

}  // namespace posix

}  // namespace plat
