/*
 * Converts between code page 1252 bytes, Unicode code points and UTF-8. Bytes 0x80..0x9F go
 * through a 32-entry table, where a zero entry and every other byte stand for the code point of
 * the same value; the reverse searches that table. The string converters work byte by byte or
 * sequence by sequence on top of DecodeUtf8 and AppendUtf8.
 */
#include "platform/cp1252.h"

namespace plat {

namespace {

// Code points of 0x80..0x9F in code page 1252 (0 where it has none).
const unsigned short kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

void AppendUtf8(std::string* out, unsigned cp) {
  // One to four bytes by range; e.g. 0xE9 is below 0x800, giving 0xC0|(0xE9>>6) = 0xC3 and
  // 0x80|(0xE9&0x3F) = 0xA9.
  if (cp < 0x80) {
    *out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out += static_cast<char>(0xC0 | (cp >> 6));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *out += static_cast<char>(0xE0 | (cp >> 12));
    *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (cp >> 18));
    *out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

unsigned DecodeUtf8(const std::string& text, std::size_t at, unsigned* length) {
  const unsigned char c = static_cast<unsigned char>(text[at]);
  *length = 1;
  if (c < 0x80) return c;
  const unsigned n = Utf8SequenceLength(c);
  // A lone continuation byte, C0, C1 or F5 and above, or a sequence running past the end gives
  // U+FFFD with length 1.
  if (n == 1 || at + n > text.size()) return 0xFFFD;
  // Keeps the lead byte's payload bits (0x1F, 0x0F or 0x07); e.g. C3 A9 gives (0x03<<6)|0x29 =
  // 0xE9.
  unsigned cp = c & (0x7F >> n);
  for (unsigned k = 1; k < n; ++k) {
    const unsigned char next = static_cast<unsigned char>(text[at + k]);
    if ((next & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (next & 0x3F);
  }
  // An overlong form, or a surrogate, is no character.
  if ((n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
  *length = n;
  return cp;
}

unsigned CodePointOfCp1252(unsigned char c) {
  // Zero entries fall through, so the byte is its own code point.
  if (c >= 0x80 && c <= 0x9F && kCp1252High[c - 0x80] != 0) return kCp1252High[c - 0x80];
  return c;
}

char Cp1252OfCodePoint(unsigned codePoint) {
  // Only table hits come back in 0x80..0x9F; anything else not found gives '?'.
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) return static_cast<char>(codePoint);
  for (unsigned i = 0; i < 32; ++i) {
    if (kCp1252High[i] == codePoint) return static_cast<char>(0x80 + i);
  }
  return '?';
}

unsigned Utf8SequenceLength(unsigned char first) {
  // C0 and C1 are excluded because they begin only overlong two-byte forms.
  if (first >= 0xC2 && first <= 0xDF) return 2;
  if (first >= 0xE0 && first <= 0xEF) return 3;
  if (first >= 0xF0 && first <= 0xF4) return 4;
  return 1;
}

std::string Cp1252OfUtf8(const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    unsigned length = 1;
    // DecodeUtf8 sets length, so each undecodable byte advances one and becomes one output byte.
    out += Cp1252OfCodePoint(DecodeUtf8(utf8, i, &length));
    i += length;
  }
  return out;
}

std::string Utf8OfCp1252(const std::string& text) {
  std::string out;
  // The cast keeps bytes above 0x7F from turning negative.
  for (char c : text) AppendUtf8(&out, CodePointOfCp1252(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace plat
