/*
 * Handles ASCII case and splits paths for names in a multi-byte code page. The byte after a byte
 * that IsLeadByte accepts is kept as it is, so a trail byte is never case-changed or taken for a
 * backslash.
 */
#include "platform/ascii.h"

#include "platform/text.h"

namespace plat {

bool EqualIgnoringCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    if (AsciiUpper(*a) != AsciiUpper(*b)) return false;
    // The terminators are compared before the end test, so strings of different lengths differ at
    // the shorter one's NUL.
    if (*a == '\0') return true;
  }
}

bool EqualIgnoringCase(const char* a, unsigned long aLength, const char* b, unsigned long bLength) {
  if (aLength != bLength) return false;
  for (unsigned long i = 0; i < aLength; ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

void UpperCaseInPlace(char* text) {
  for (; *text != '\0'; ++text) *text = AsciiUpper(*text);
}

std::string UpperCased(std::string text) {
  for (char& c : text) c = AsciiUpper(c);
  return text;
}

int CompareNames(const std::string& a, const std::string& b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  bool trail = false;  // the bytes so far are equal, so a trail byte stands at the same place in both
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char x = static_cast<unsigned char>(trail ? a[i] : AsciiLower(a[i]));
    const unsigned char y = static_cast<unsigned char>(trail ? b[i] : AsciiLower(b[i]));
    // Bytes compare unsigned after ASCII lowering, so "a" sorts before "B".
    if (x != y) return x < y ? -1 : 1;
    // trail is set only after a lead byte that has a next byte in both names, and lasts one byte:
    // that next byte is compared unlowered.
    trail = !trail && IsLeadByte(static_cast<unsigned char>(a[i])) && i + 1 < a.size() && i + 1 < b.size();
  }
  // When one name is a prefix of the other, the shorter one sorts first.
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::string FoldedName(const std::string& name) {
  std::string folded = name;
  for (std::size_t i = 0; i < folded.size(); ++i) {
    if (IsLeadByte(static_cast<unsigned char>(folded[i])) && i + 1 < folded.size()) {
      ++i;
    } else {
      folded[i] = AsciiLower(folded[i]);
    }
  }
  return folded;
}

std::vector<std::string> SplitPath(const std::string& path, bool slashToo) {
  // Starting with one empty part makes a leading backslash give an empty first part: \BIN\X splits
  // into "", "BIN", "X".
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < path.size(); ++i) {
    const char c = path[i];
    if (IsLeadByte(static_cast<unsigned char>(c)) && i + 1 < path.size()) {
      parts.back() += c;
      parts.back() += path[++i];
    } else if (c == '\\' || (slashToo && c == '/')) {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

}  // namespace plat
