/*
 * Turns the bytes of an INI file into sections of entries, answers reads of a value, a key list or
 * the section list into the caller's fixed buffer, and applies writes the way the Windows profile
 * calls do. Parse decodes a UTF-8 or UTF-16LE file to code page 1252 and Serialize encodes it
 * back, so everything between works on 1252 text. Each section's case-folded key index is built by
 * FindKey on first lookup, extended by AppendEntry and dropped by EraseEntry. BatchedWrites keeps
 * the profile over several writes: an irregular write is serialized and parsed back, a plain one
 * applied trimmed in memory, with its untrimmed text kept for Bytes.
 */
#include "platform/ini_text.h"

#include <cstring>

#include "platform/ascii.h"
#include "platform/cp1252.h"

namespace plat {
namespace ini {

namespace {

const char kUtf8Mark[] = "\xEF\xBB\xBF";
const char kUtf16Mark[] = "\xFF\xFE";

std::string Decode(const std::string& raw, Encoding* encoding) {
  // The UTF-8 mark is tested first; a shorter file simply fails both tests and is read as ANSI.
  if (raw.compare(0, 3, kUtf8Mark) == 0) {
    *encoding = Encoding::kUtf8;
    return Cp1252OfUtf8(raw.substr(3));
  }
  if (raw.compare(0, 2, kUtf16Mark) == 0) {
    *encoding = Encoding::kUtf16;
    std::string out;
    // Each little-endian 16-bit unit is converted on its own; a trailing odd byte is dropped. FF
    // FE 41 00 gives "A".
    for (std::size_t i = 2; i + 1 < raw.size(); i += 2) {
      out += Cp1252OfCodePoint(static_cast<unsigned char>(raw[i]) | (static_cast<unsigned char>(raw[i + 1]) << 8));
    }
    return out;
  }
  *encoding = Encoding::kAnsi;
  return raw;
}

std::string Encode(const std::string& text, Encoding encoding) {
  if (encoding == Encoding::kAnsi) return text;
  if (encoding == Encoding::kUtf8) return kUtf8Mark + Utf8OfCp1252(text);
  std::string out = kUtf16Mark;
  for (char ch : text) {
    // Each 1252 byte goes out as its code point in two little-endian bytes: 'A' gives 41 00.
    const unsigned cp = CodePointOfCp1252(static_cast<unsigned char>(ch));
    out += static_cast<char>(cp & 0xFF);
    out += static_cast<char>(cp >> 8);
  }
  return out;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Only spaces and tabs count as blanks; Parse has already split at CR and LF.
std::string Trimmed(const std::string& s) {
  std::size_t begin = 0;
  std::size_t end = s.size();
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

Section* FindSection(Profile& profile, const std::string& name) {
  for (Section& s : profile.sections) {
    if (SameName(s.name, name)) return &s;
  }
  return nullptr;
}

Entry* FindKey(Section& section, const std::string& key) {
  // Only entries with '=' are indexed, and emplace keeps the first position of a repeated name, so
  // the first of two keys spelled alike, in any letter case, is the one found.
  if (!section.indexed) {
    section.index.clear();
    for (std::size_t i = 0; i < section.entries.size(); ++i) {
      if (section.entries[i].hasValue) section.index.emplace(UpperCased(section.entries[i].name), i);
    }
    section.indexed = true;
  }
  const auto found = section.index.find(UpperCased(key));
  return found != section.index.end() ? &section.entries[found->second] : nullptr;
}

void AppendEntry(Section& section, Entry entry) {
  // When the index is not built yet, the next FindKey builds it with this entry included; emplace
  // leaves an earlier entry of the same name in place.
  if (section.indexed && entry.hasValue) section.index.emplace(UpperCased(entry.name), section.entries.size());
  section.entries.push_back(std::move(entry));
}

void EraseEntry(Section& section, Entry* entry) {
  // Erasing shifts the later entries, so the positions in the index go stale and it is dropped
  // rather than patched; entry must point into this section's vector.
  section.entries.erase(section.entries.begin() + (entry - section.entries.data()));
  section.indexed = false;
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
      // In a Unicode file a byte whose code point does not convert back to itself would read back
      // differently; an ANSI file keeps every byte.
      if (profile.encoding != Encoding::kAnsi && Cp1252OfCodePoint(CodePointOfCp1252(c)) != *p) return false;
    }
    return true;
  };
  if (!plain(section) || !plain(key) || !plain(value) || Trimmed(section).empty()) return false;
  // A null key deletes a section and needs no key checks.
  if (key == nullptr) return true;
  const std::string name = Trimmed(key);
  return name.find('=') == std::string::npos && (name.empty() || name[0] != '[');
}

// Whether writing the profile and reading it back gives it again: not so while a section after
// the first has no header ("[]" reads as one, and its lines join the section before once
// written back).
bool IsSettled(const Profile& profile) {
  // Section 0 is the headerless part before the first header, so the check starts at 1.
  for (std::size_t i = 1; i < profile.sections.size(); ++i) {
    if (!profile.sections[i].header || profile.sections[i].name.empty()) return false;
  }
  return true;
}

// Copies a value or a default: one pair of equal quotes around it is dropped; cut to size - 1.
// When the cut leaves room for no more than the text, its last character goes as well, as the
// recorded behaviour has it.
unsigned long CopyEntry(char* buffer, unsigned long size, const std::string& value) {
  const char* text = value.c_str();
  bool quoted = false;
  // The value must be at least two characters and begin and end with the same quote; value.back()
  // is reached only when text[0] is a quote, so an empty value is never asked for it.
  if ((text[0] == '\'' || text[0] == '"') && text[1] != '\0' && value.back() == text[0]) {
    quoted = true;
    ++text;
  }
  const std::size_t length = std::strlen(text);  // with the closing quote, when quoted
  std::size_t copied = length < size - 1 ? length : size - 1;
  // "\"abc\"" into 10 bytes: text "abc\"", length 4, copied 4, dropped to 3, giving "abc". Into 4
  // bytes: copied 3 then 2, giving "ab". Unquoted "hello" into 3 bytes gives "he".
  if (quoted && size >= length && copied > 0) --copied;
  std::memcpy(buffer, text, copied);
  buffer[copied] = '\0';
  return static_cast<unsigned long>(copied);
}

// Names, each ended by a NUL and the list by one more, within size bytes. A list that does not
// fit whole is cut, its last name ended by a single NUL, and size - 2 is returned.
unsigned long CopyList(char* buffer, unsigned long size, const std::vector<std::string>& names) {
  // One byte is kept back for the list's closing NUL. "ab", "cd" into 8 bytes leave 1, the closing
  // NUL is written and 6 returned; into 7 bytes they leave 0 and size - 2 = 5 comes back without
  // that NUL. "abc" into 3 bytes gives "a" and NUL, returning 1.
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

Profile Parse(const std::string& raw) {
  Profile profile;
  const std::string text = Decode(raw, &profile.encoding);
  // A headerless section comes first, so lines before any header have a place.
  profile.sections.push_back({"", false, {}});
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end;
    // CR, LF and CR LF each end one line; LF CR ends two, the second empty.
    if (start < text.size() && text[start] == '\r' && start + 1 < text.size() && text[start + 1] == '\n') ++start;
    if (start < text.size()) ++start;
    const std::size_t nul = line.find('\0');
    if (nul != std::string::npos) line.erase(nul);  // the rest of a line after a NUL is lost
    line = Trimmed(line);
    // Blank lines are dropped, so they are not written back.
    if (line.empty()) continue;
    if (line[0] == '[') {
      // A header runs to the last ']' on the line; "[]" gives an unnamed section without a header,
      // and '[' with no ']' falls through to be read as an entry.
      const std::size_t close = line.rfind(']');
      if (close != std::string::npos) {
        const std::string name = Trimmed(line.substr(1, close - 1));
        profile.sections.push_back({name, !name.empty(), {}});
        continue;
      }
    }
    const std::size_t eq = line.find('=');
    Entry entry;
    // A line without '=' is kept whole as a non-key entry; "a = b" gives name "a", value "b".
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
    // A headerless section writes only its lines, which then join the section before when read
    // back.
    if (section.header) text += "[" + section.name + "]\r\n";
    for (const Entry& e : section.entries) {
      text += e.name;
      if (e.hasValue) text += "=" + e.value;
      text += "\r\n";
    }
  }
  return Encode(text, profile.encoding);
}

unsigned long Read(Profile& profile, const char* section, const char* key, const char* defaultValue, char* buffer,
                   unsigned long size, unsigned long* error) {
  if (buffer == nullptr || size == 0) return 0;
  if (section == nullptr) {
    // The section list; the default is never used for it.
    if (size == 1) {
      buffer[0] = '\0';
      return 0;
    }
    std::vector<std::string> names;
    for (const Section& s : profile.sections) {
      // Sections without a name (the part before the first header, and "[]") are left out; a
      // repeated name is listed again.
      if (!s.name.empty()) names.push_back(s.name);
    }
    return CopyList(buffer, size, names);
  }
  const std::string sectionName = Trimmed(section);
  if (key == nullptr) {
    if (size == 1) {
      buffer[0] = '\0';
      *error = 87;  // ERROR_INVALID_PARAMETER
      return 0;
    }
    std::vector<std::string> names;
    if (Section* s = FindSection(profile, sectionName)) {
      for (const Entry& e : s->entries) {
        // Non-key lines and names beginning with ';' are left out of the key list.
        if (e.hasValue && (e.name.empty() || e.name[0] != ';')) names.push_back(e.name);
      }
    }
    // With a buffer of 2 bytes or less, no keys, or an empty first key name, the default is copied
    // instead.
    if (size > 2 && !names.empty() && !names[0].empty()) return CopyList(buffer, size, names);
    return CopyEntry(buffer, size, defaultValue != nullptr ? defaultValue : "");
  }
  if (Section* s = FindSection(profile, sectionName)) {
    if (Entry* e = FindKey(*s, Trimmed(key))) return CopyEntry(buffer, size, e->value);
  }
  return CopyEntry(buffer, size, TrimmedDefault(defaultValue));
}

bool ApplyWrite(Profile& profile, const char* section, const char* key, const char* value) {
  const std::string sectionName = Trimmed(section);
  Section* target = FindSection(profile, sectionName);
  if (key == nullptr) {
    if (target == nullptr) return false;
    // Only the first section of that name goes; a later one spelled alike stays.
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
  // Only leading blanks are cut from a written value, so "b " differs from a stored "b" and counts
  // as a change.
  const std::string newValue = LeadingTrimmed(value);
  if (target == nullptr) {
    // A new section, like a new key, keeps its trailing blanks, so it is not found again under its
    // trimmed name until the file is parsed anew.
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

BatchedWrites::BatchedWrites(Profile file) : m_profile(std::move(file)) {}

bool BatchedWrites::WouldChange(const char* section, const char* key, const char* value) {
  // Answers as ApplyWrite would, without changing the profile beyond building a section's key
  // index.
  Section* target = FindSection(m_profile, Trimmed(section));
  if (key == nullptr) return target != nullptr;
  if (target == nullptr) return value != nullptr;
  Entry* e = FindKey(*target, Trimmed(key));
  if (value == nullptr) return e != nullptr;
  return e == nullptr || e->value != LeadingTrimmed(value);
}

void BatchedWrites::Write(const char* section, const char* key, const char* value) {
  m_changed = true;
  // m_normalized starts false, so the first write always goes the long way; the reparse makes the
  // profile what reading the file gives, and the quick way is allowed after it only once IsSettled
  // holds.
  if (!m_normalized || !IsPlainWrite(m_profile, section, key, value)) {
    // Kept by the long way: the write as written, and the file read back.
    ApplyWrite(m_profile, section, key, value);
    m_lastFile = Serialize(m_profile);
    m_lastWhole = true;
    m_profile = Parse(m_lastFile);
    m_normalized = IsSettled(m_profile);
    return;
  }
  // A deletion leaves m_lastEntry at -1, so Bytes patches nothing for it.
  m_lastWhole = false;
  m_lastEntry = -1;
  m_lastSection = -1;
  m_lastAdded = false;
  const std::string s = Trimmed(section);
  if (key == nullptr || value == nullptr) {
    ApplyWrite(m_profile, s.c_str(), key == nullptr ? nullptr : Trimmed(key).c_str(), nullptr);
    return;
  }
  const std::string k = Trimmed(key);
  const std::string v = Trimmed(value);
  Section* before = FindSection(m_profile, s);
  const bool newSection = before == nullptr;
  const bool newKey = newSection || FindKey(*before, k) == nullptr;
  // The trimmed names and value are applied so the profile matches what reading the file back
  // gives; the untrimmed forms are kept for Bytes.
  ApplyWrite(m_profile, s.c_str(), k.c_str(), v.c_str());
  Section* target = FindSection(m_profile, s);
  Entry* e = FindKey(*target, k);
  // Positions, not pointers, are kept, because later writes may grow the vectors and move their
  // elements.
  m_lastSection = target - m_profile.sections.data();
  m_lastEntry = e - target->entries.data();
  m_lastAdded = newKey;
  // An existing section keeps its name as the file spells it; only a new one takes the name as
  // written. Likewise m_lastKey replaces the name only for an added key.
  m_lastSectionName = newSection ? LeadingTrimmed(section) : target->name;
  m_lastKey = LeadingTrimmed(key);
  m_lastValue = LeadingTrimmed(value);
}

std::string BatchedWrites::Bytes() {
  if (m_lastWhole) return m_lastFile;
  if (m_lastEntry >= 0) {
    // The last write's untrimmed text is put into the kept profile itself, so reads after Bytes
    // see it.
    Section& section = m_profile.sections[static_cast<std::size_t>(m_lastSection)];
    Entry& entry = section.entries[static_cast<std::size_t>(m_lastEntry)];
    entry.value = m_lastValue;
    if (m_lastAdded) entry.name = m_lastKey;
    section.name = m_lastSectionName;
  }
  return Serialize(m_profile);
}

}  // namespace ini
}  // namespace plat
