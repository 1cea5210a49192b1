// Code page 1252 (Western European), the ANSI code page of the machine the Linux build stands in
// for and of the recorded profile behaviour, against Unicode; and UTF-8. No host calls: both
// builds compile it.
#pragma once

#include <cstddef>
#include <string>

namespace plat {

// The Unicode code point of a code page 1252 byte.
unsigned CodePointOfCp1252(unsigned char c);
// The code page 1252 byte of a code point; '?' when the code page has none, as Windows puts it.
char Cp1252OfCodePoint(unsigned codePoint);

// The length of the UTF-8 sequence that a first byte begins (1 for a byte that begins none).
unsigned Utf8SequenceLength(unsigned char first);
// The code point of the UTF-8 sequence at text[at], and its length in *length; a byte that
// begins no whole sequence (a stray continuation byte, a sequence cut short, an overlong form,
// a surrogate) gives U+FFFD and a length of 1.
unsigned DecodeUtf8(const std::string& text, std::size_t at, unsigned* length);
void AppendUtf8(std::string* out, unsigned codePoint);
// Code page 1252 text from UTF-8 text (each byte that begins no whole sequence as one '?'), and
// back.
std::string Cp1252OfUtf8(const std::string& utf8);
std::string Utf8OfCp1252(const std::string& text);

}  // namespace plat
