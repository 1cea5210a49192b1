// The text of an INI file as the Windows profile functions read and write it, held to the
// behaviour recorded from them (tests/data/profile-cases.json): how the bytes are decoded, how
// lines, headers, comments and quotes are read, how a write changes the file, and how a value or
// a list is cut to the caller's buffer. No disk and no host calls: the Linux store reads and
// replaces the files, and both builds compile this, so that it is tested on each.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace plat {
namespace ini {

// The text is handled in code page 1252; a file that begins with a UTF-8 or UTF-16LE byte-order
// mark is read from that form and written back in it.
enum class Encoding { kAnsi, kUtf8, kUtf16 };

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
  std::unordered_map<std::string, std::size_t> index;
  bool indexed = false;
};

struct Profile {
  Encoding encoding = Encoding::kAnsi;
  std::vector<Section> sections;
};

// The file's bytes as sections of entries: a file that is not there reads as an empty one.
Profile Parse(const std::string& raw);
// The bytes of a file that holds the profile, in its encoding, each line ended by CR LF.
std::string Serialize(const Profile& profile);

// GetPrivateProfileStringA on the parsed file: the value of a key, the default, the keys of a
// section (null key) or the sections (null section), cut to size bytes (0: nothing written).
// Sets *error where Windows sets the last error (87: a key list asked into one byte), and leaves
// it otherwise.
unsigned long Read(Profile& profile, const char* section, const char* key, const char* defaultValue, char* buffer,
                   unsigned long size, unsigned long* error);

// Applies one write as WritePrivateProfileStringA does to the file: a null value deletes the
// key, a null key the section. Whether anything changed.
bool ApplyWrite(Profile& profile, const char* section, const char* key, const char* value);

// The writes of one batch, kept in memory until the batch ends. Written one by one, each write
// rewrites the file and the next reads it back: the profile kept is what that reading gives
// (names and values trimmed). The file's bytes are those of the last write that changed
// anything, as that write wrote them: blanks after a name or a value that it wrote stay.
class BatchedWrites {
 public:
  // The file as the batch began (a file that is not there as Parse("") gives it).
  explicit BatchedWrites(Profile file);

  // What reads in the batch see.
  Profile& profile() { return m_profile; }
  // Whether the write, made to the file as it stands now, would change it.
  bool WouldChange(const char* section, const char* key, const char* value);
  // Takes a write that changes the file.
  void Write(const char* section, const char* key, const char* value);
  bool changed() const { return m_changed; }
  // The file's bytes after the writes taken.
  std::string Bytes();

 private:
  Profile m_profile;
  bool m_normalized = false;  // a write kept in the profile is what writing and reading it back gives
  bool m_changed = false;
  // The last write that changed anything: its file whole (a write the profile could not keep
  // exactly), or how it differs from the profile kept.
  std::string m_lastFile;
  bool m_lastWhole = false;
  long m_lastSection = -1;  // a section it added, or the one it wrote a key in
  long m_lastEntry = -1;    // the entry it set or added
  bool m_lastAdded = false;
  std::string m_lastSectionName;
  std::string m_lastKey;
  std::string m_lastValue;
};

}  // namespace ini
}  // namespace plat
