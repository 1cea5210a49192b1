// The machine's ANSI code page (1252, Western European, as a Wine prefix has it in an English
// locale) against Unicode, and the host terminal's character set.
#pragma once

#include <string>

namespace plat {
namespace posix {

// The Unicode code point of an ANSI byte.
unsigned CodePointOfAnsi(unsigned char c);
// The ANSI byte of a code point; '?' when the code page has none, as Windows puts it.
char AnsiOfCodePoint(unsigned codePoint);

// Code points from UTF-8: each sequence of the bytes, a byte that begins none as one '?'.
// The length of the UTF-8 sequence that a first byte begins (1 for a byte that begins none).
unsigned Utf8SequenceLength(unsigned char first);
// The code point of the UTF-8 sequence at text[at], and its length in *length; a byte that
// begins no whole sequence gives U+FFFD and a length of 1.
unsigned DecodeUtf8(const std::string& text, size_t at, unsigned* length);
void AppendUtf8(std::string* out, unsigned codePoint);
// ANSI text from UTF-8 text, and back.
std::string AnsiOfUtf8(const std::string& utf8);
std::string Utf8OfAnsi(const std::string& ansi);

// True when the host's locale gives text in UTF-8 (LC_ALL, LC_CTYPE, LANG), as a terminal
// that speaks it expects.
bool HostSpeaksUtf8();
// -1: as the locale says; 0 or 1: as a test chose.
void ChooseUtf8(int choice);

}  // namespace posix
}  // namespace plat
