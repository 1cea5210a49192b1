// Letter case as the system compares names: only the letters A to Z fold, so that every byte
// of 128 and above (a letter of the ANSI code page, a byte of a double-byte character) is
// compared exactly, whatever the host's locale.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace plat {

// The one case fold: a to z into upper case, every other code (a key code, a byte of 128 and
// above) as it is.
constexpr int AsciiUpper(int c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }
constexpr char AsciiUpper(char c) { return static_cast<char>(AsciiUpper(static_cast<int>(c))); }
// The same fold the other way, for the order names sort in (an underscore before the letters).
constexpr char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// True when the two strings are equal but for the case of the letters A to Z.
bool EqualIgnoringCase(const char* a, const char* b);
// The same for counted strings (which may hold zeros).
bool EqualIgnoringCase(const char* a, unsigned long aLength, const char* b, unsigned long bLength);

// Turns the letters a to z of a string into upper case, in place; or gives a copy so turned.
void UpperCaseInPlace(char* text);
std::string UpperCased(std::string text);

// Orders two names as file names compare, letters A to Z folded to lower case, with each
// double-byte character of the ANSI code page taken whole: its trail byte is no letter and no
// separator, whatever its value. Negative, 0 or positive, as memcmp.
int CompareNames(const std::string& a, const std::string& b);
// The name with A to Z folded to lower case, trail bytes left as they are: one key for every
// spelling CompareNames takes for the same.
std::string FoldedName(const std::string& name);
// The parts of a path between its separators (backslashes, and slashes when slashToo), a
// double-byte character's trail byte never taken for one; empty parts kept (a leading, doubled
// or trailing separator), so that the caller can tell them.
std::vector<std::string> SplitPath(const std::string& path, bool slashToo);

}  // namespace plat
