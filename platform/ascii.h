// Letter case as the system compares names: only the letters A to Z fold, so that every byte
// of 128 and above (a letter of the ANSI code page, a byte of a double-byte character) is
// compared exactly, whatever the host's locale.
#pragma once

namespace plat {

constexpr char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// True when the two strings are equal but for the case of the letters A to Z.
bool EqualIgnoringCase(const char* a, const char* b);
// The same for counted strings (which may hold zeros).
bool EqualIgnoringCase(const char* a, unsigned long aLength, const char* b, unsigned long bLength);

// Turns the letters a to z of a string into upper case, in place.
void UpperCaseInPlace(char* text);

}  // namespace plat
