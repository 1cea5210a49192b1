#include "setupext/manifest_walk.h"

#include <cstdio>
#include <cstring>
#include <limits>

#include "common/file_utils.h"
#include "platform/ascii.h"
#include "platform/text.h"

namespace {


// Names Windows gives to devices in every directory, with or without an extension.
bool IsDeviceName(const std::string& part) {
  std::string base = plat::UpperCased(part.substr(0, part.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"};
  for (const char* device : kDevices) {
    if (base == device) return true;
  }
  // COM and LPT with a digit, also a superscript one of the ANSI code page (Windows takes those too).
  const unsigned char digit = base.size() == 4 ? static_cast<unsigned char>(base[3]) : 0;
  return base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) &&
         ((digit >= '0' && digit <= '9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3);
}

// One part of a relative path that names a file or directory inside the one above it: not "."
// or ".." (nor "..." and the like, which Windows cuts back to them), nothing a name cannot hold.
// A double-byte character is taken whole: its trail byte may have the value of '|' or '\\'.
const char* PartFault(const std::string& part) {
  if (part.empty()) return "an empty part: an absolute or UNC path";
  if (part.find_first_not_of(". ") == std::string::npos) return "a '.' or '..' part";
  if (part.back() == '.' || part.back() == ' ') return "a part ending in a dot or a blank";
  for (std::size_t i = 0; i < part.size(); ++i) {
    const unsigned char u = static_cast<unsigned char>(part[i]);
    if (plat::IsLeadByte(u) && i + 1 < part.size()) {
      ++i;
      continue;
    }
    if (u < 32 || std::strchr(":*?\"<>|", part[i]) != nullptr) return "a drive, a colon or a wildcard";
  }
  if (IsDeviceName(part)) return "a device name";
  return nullptr;
}

}  // namespace

const char* RelativePathFault(const char* path, std::size_t length) {
  if (length == 0) return "an empty name";
  for (const std::string& part : plat::SplitPath(std::string(path, length), true)) {
    if (const char* fault = PartFault(part)) return fault;
  }
  return nullptr;
}

bool FileReferenceSet::FoldedLess::operator()(const std::string& a, const std::string& b) const {
  return plat::CompareNames(a, b) < 0;
}

void FileReferenceSet::CountUp(const std::string& path) {
  std::uint32_t& count = m_counts[path];
  if (count < std::numeric_limits<std::uint32_t>::max()) ++count;
}

void FileReferenceSet::CountDown(const std::string& path) {
  const auto found = m_counts.find(path);
  if (found == m_counts.end()) return;
  std::uint32_t& count = found->second;
  // A count that reached the top has lost track: it stays, and its file with it.
  if (count > 0 && count < std::numeric_limits<std::uint32_t>::max()) --count;
}

void FileReferenceSet::Count(const std::string& path, CountDirection direction) {
  if (direction == CountDirection::kUp) {
    CountUp(path);
  } else {
    CountDown(path);
  }
}

namespace {

bool IsBlankOrDot(char c) { return c == '.' || c == ' '; }

// The one spelling of a manifest's relative path (length bytes): its parts joined by one
// backslash, without the dots and blanks Windows drops from the end of a name, doubled
// separators read as one. A file entry names a file: no separator before or after it. A
// section may carry them (it is below the installation directory whatever it starts with), but
// not in the form of a share (\\server\share), whose meaning no one can tell. Null, or why the
// path names nothing inside the directory.
const char* OneSpelling(const char* path, std::size_t length, bool section, std::string* spelled) {
  spelled->clear();
  if (!section && length == 0) return "an empty name";
  const std::vector<std::string> split = plat::SplitPath(std::string(path, length), true);
  if (!section && split.front().empty()) return "an empty part: an absolute or UNC path";
  if (!section && split.back().empty()) return "a trailing separator: no file name";
  if (section && split.size() >= 3 && split[0].empty() && !split[1].empty()) {
    for (std::size_t k = 2; k < split.size(); ++k) {
      if (!split[k].empty()) return "an empty part: an absolute or UNC path";
    }
  }
  std::vector<std::string> parts;
  for (const std::string& part : split) {
    if (!part.empty()) parts.push_back(part);  // a doubled separator: nothing
  }
  for (std::size_t k = 0; k < parts.size(); ++k) {
    std::string& part = parts[k];
    if (part.find_first_not_of(". ") == std::string::npos) return "a '.' or '..' part";
    // As Windows reads a path: the file's name loses every dot and blank at its end; a directory
    // on the way loses one dot at its end, not two, and keeps its blanks (a name then refused).
    if (!section && k + 1 == parts.size()) {
      while (IsBlankOrDot(part.back())) part.pop_back();
    } else if (part.back() == '.' && (part.size() < 2 || part[part.size() - 2] != '.')) {
      part.pop_back();
    }
    if (const char* fault = PartFault(part)) return fault;
    if (!spelled->empty()) *spelled += '\\';
    *spelled += part;
  }
  return nullptr;
}

}  // namespace

void WalkManifest(FileReferenceSet& set, const char* installDir, const unsigned char* list, std::size_t size,
                  CountDirection direction, std::vector<PassedOverEntry>* passedOver) {
  if (installDir == nullptr || list == nullptr) return;
  char base[plat::kPathSize];  // the installation directory with its trailing backslash
  if (!JoinPath(base, sizeof base, installDir, "")) return;

  std::string current = base;  // with its trailing backslash
  bool haveCurrent = true;
  const char* sectionFault = nullptr;
  std::size_t at = 0;
  while (at < size) {
    const void* end = std::memchr(list + at, '\0', size - at);
    if (end == nullptr) break;  // a last string cut off before its zero
    const char* entry = reinterpret_cast<const char*>(list + at);
    const std::size_t length = static_cast<const unsigned char*>(end) - (list + at);
    at += length + 1;
    if (length == 0) break;

    auto passOver = [&](const char* reason) {
      if (passedOver != nullptr && passedOver->size() < kMostPassedOver) passedOver->push_back({entry, reason});
    };
    std::string spelled;
    if (entry[0] == '\\') {
      // "\BIN", "\BIN\", "\\BIN" and "\BIN." alike; a lone backslash is the installation
      // directory itself.
      sectionFault = OneSpelling(entry + 1, length - 1, true, &spelled);
      haveCurrent = false;
      if (sectionFault == nullptr) {
        current = std::string(base) + spelled;
        if (!spelled.empty()) current += '\\';
        haveCurrent = current.size() < plat::kPathSize;
        if (!haveCurrent) sectionFault = "a path longer than 259 characters";
      }
      if (sectionFault != nullptr) passOver(sectionFault);
      continue;
    }
    if (!haveCurrent) {
      passOver("in a section passed over");
      continue;
    }
    if (const char* fault = OneSpelling(entry, length, false, &spelled)) {
      passOver(fault);
      continue;
    }
    // One spelling per file: "BIN/X.DLL", "BIN\\X.DLL" and "BIN\X.DLL." name the file another
    // program lists as "BIN\X.DLL", and must count with it.
    std::string path = current + spelled;
    if (path.size() >= plat::kPathSize) {
      passOver("a path longer than 259 characters");
      continue;
    }
    for (char& c : path) {
      if (c == '/') c = '\\';  // in the installation directory as the caller spelled it
    }
    set.Count(path, direction);
  }
}

std::vector<std::string> ManifestStrings(const unsigned char* list, std::size_t size) {
  std::vector<std::string> strings;
  std::size_t at = 0;
  while (at < size) {
    const void* end = std::memchr(list + at, '\0', size - at);
    if (end == nullptr) break;  // as the walk: a string cut off is no entry
    const std::size_t length = static_cast<const unsigned char*>(end) - (list + at);
    if (length == 0) break;
    strings.emplace_back(reinterpret_cast<const char*>(list + at), length);
    at += length + 1;
  }
  return strings;
}

std::string Printable(const std::string& text) {
  std::string shown;
  for (char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", u);
      shown += escaped;
    } else {
      shown += c;
    }
  }
  return shown;
}

