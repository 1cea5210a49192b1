// The private-profile functions on the machine, held to the behaviour recorded from the Windows
// API as Wine implements it (tests/data/profile-cases.json): how lines, headers, comments and quotes are
// read, how lists are cut to the buffer, and how a write rewrites the file.
#include "platform/profile.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/ascii.h"
#include "platform/posix/ansi.h"
#include "platform/posix/machine.h"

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
  std::string name;  // "" for the lines before the first header, and for "[]"
  bool header;       // written back as "[name]"
  std::vector<Entry> entries;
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
    profile.sections.back().entries.push_back(entry);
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

Entry* FindKey(Section& section, const std::string& key) {
  for (Entry& e : section.entries) {
    if (e.hasValue && SameName(e.name, key)) return &e;
  }
  return nullptr;
}

// ---- Files. ----

// A bare name lives in the Windows directory; anything with a path is taken from the current
// directory.
bool ProfileHostPath(const char* fileName, std::string* host) {
  if (std::strpbrk(fileName, "\\/:") == nullptr) {
    return posix::HostPath((std::string("C:\\windows\\") + fileName).c_str(), host);
  }
  return posix::HostPath(fileName, host);
}

bool ReadWholeFile(const std::string& host, std::string* bytes) {
  const int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    return false;
  }
  bytes->clear();
  char chunk[8192];
  ssize_t n;
  while ((n = read(fd, chunk, sizeof chunk)) > 0) bytes->append(chunk, static_cast<size_t>(n));
  close(fd);
  return n == 0;
}

// Writes beside the file and renames over it, so that a crash or a full disk never leaves a
// half-written file.
bool ReplaceFile(const std::string& host, const std::string& bytes) {
  std::string temporary = host + ".XXXXXX";
  const int fd = mkstemp(&temporary[0]);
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
  const mode_t mode = stat(host.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0666;
  ok = fchmod(fd, mode) == 0 && ok;
  ok = close(fd) == 0 && ok;
  if (ok && rename(temporary.c_str(), host.c_str()) == 0) return true;
  unlink(temporary.c_str());
  return false;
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

unsigned long LastError() { return g_lastError; }

void ClearLastError() { g_lastError = 0; }

unsigned long GetProfileValue(const char* section, const char* key, const char* defaultValue,
                              char* buffer, unsigned long size, const char* fileName) {
  if (buffer == nullptr || size == 0) return 0;
  std::string host;
  std::string raw;
  const bool haveFile = fileName != nullptr && ProfileHostPath(fileName, &host) && ReadWholeFile(host, &raw);
  if (!haveFile) g_lastError = kErrorFileNotFound;
  Profile profile = haveFile ? Parse(raw) : Profile();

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
  std::string raw;
  const bool exists = ReadWholeFile(host, &raw);
  Profile profile = exists ? Parse(raw) : Profile();
  if (!exists) profile.sections.push_back({"", false, {}});

  bool changed = false;
  const std::string sectionName = Trimmed(section);
  Section* target = FindSection(profile, sectionName);
  if (key == nullptr) {
    if (target != nullptr) {
      profile.sections.erase(profile.sections.begin() + (target - profile.sections.data()));
      changed = true;
    }
  } else if (value == nullptr) {
    if (target != nullptr) {
      if (Entry* e = FindKey(*target, Trimmed(key))) {
        target->entries.erase(target->entries.begin() + (e - target->entries.data()));
        changed = true;
      }
    }
  } else {
    const std::string newValue = LeadingTrimmed(value);
    if (target == nullptr) {
      profile.sections.push_back({LeadingTrimmed(section), true, {}});
      target = &profile.sections.back();
    }
    if (Entry* e = FindKey(*target, Trimmed(key))) {
      if (e->value != newValue) {
        e->value = newValue;
        changed = true;
      }
    } else {
      target->entries.push_back({LeadingTrimmed(key), true, newValue});
      changed = true;
    }
  }
  if (!changed) return true;
  // Windows refuses to write a read-only file, also to an administrator.
  if (exists && posix::IsReadOnlyOnHost(host)) {
    g_lastError = kErrorAccessDenied;
    return false;
  }
  if (!ReplaceFile(host, Serialize(profile))) {
    g_lastError = kErrorAccessDenied;
    return false;
  }
  return true;
}

}  // namespace plat
