// Manifest lists and the file reference set they are counted into.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

enum class CountDirection { kUp, kDown };

// Full paths with reference counts, ordered and compared as ASCII with A to Z folded to lower
// case. A count never wraps: one that reached its largest value stays there, so a path listed
// more often than it can count is never taken for unused.
class FileReferenceSet {
 public:
  struct FoldedLess {
    bool operator()(const std::string& a, const std::string& b) const;
  };
  using Counts = std::map<std::string, std::uint32_t, FoldedLess>;

  // A new path enters with 1; a present one grows by 1.
  void CountUp(const std::string& path);
  // A present path above 0 loses 1; an absent one is not entered.
  void CountDown(const std::string& path);
  void Count(const std::string& path, CountDirection direction);
  const Counts& Entries() const { return m_counts; }
  void Clear() { m_counts.clear(); }

 private:
  Counts m_counts;
};

// Why a manifest entry was not counted.
struct PassedOverEntry {
  std::string entry;   // as the manifest spells it
  std::string reason;
};

// How many passed-over entries a walk reports at most (a hostile list may hold millions).
constexpr std::size_t kMostPassedOver = 1000;

// Counts the paths of a manifest list (size bytes) in one direction. A section entry ("\BIN")
// sets the directory below installDir for the file entries after it. The list ends at its empty
// string or at the end of its bytes (a last string without its zero is no entry). An entry that
// would leave the installation directory or name anything but a file in it (".." or "." parts,
// a drive, a colon, an absolute or UNC path, a device name, wildcards), or whose full path would
// not fit 259 characters, is not counted and goes to passedOver (when given, up to
// kMostPassedOver). Spellings Windows reads as the same file count as that file: a slash for a
// backslash, doubled separators, a section's trailing separator, dots and blanks at the end of a
// name ("\BIN/", "BIN\\X.DLL", "X.DLL."). After a section passed over, its file entries are
// passed over too, until the next section.
void WalkManifest(FileReferenceSet& set, const char* installDir, const unsigned char* list, std::size_t size,
                  CountDirection direction, std::vector<PassedOverEntry>* passedOver = nullptr);

// Null when the relative path (length bytes; parts split by either slash) names something inside
// the directory it is relative to: no "." or ".." part, no drive, colon, wildcard, control
// character or device name, no empty part (an absolute or UNC path). Else why not.
const char* RelativePathFault(const char* path, std::size_t length);

// The parts of a manifest list, for showing it: each string up to the list's end.
std::vector<std::string> ManifestStrings(const unsigned char* list, std::size_t size);

// Text for a terminal or a log: control bytes shown as \xNN, so that a hostile name cannot
// drive the terminal.
std::string Printable(const std::string& text);
