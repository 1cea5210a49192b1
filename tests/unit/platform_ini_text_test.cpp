// The INI text model without a disk, on both builds: bytes read and written back, the encodings a
// byte-order mark selects, and how results are cut to the caller's buffer, as the behaviour
// recorded from Windows' profile functions has them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ini_text.h"

namespace {

using namespace std::string_literals;

// Feeds raw INI text to plat::ini::Parse and checks what Read, ApplyWrite and Serialize make of
// it: in the first test the value read and the whole text written back, in the second the exact
// bytes, result and error Read leaves in a caller's buffer. Every row is parsed afresh, so no
// state passes between rows. The first test also requires serialized text to parse and serialize
// to itself, and the second surrounds the buffer with marker bytes to catch any write past the
// size Read is given.
TEST(IniText, ReadsAndWritesBackTheBytes) {
  const struct {
    const char* name;
    // The INI text as bytes; the cases holding a NUL or UTF-16 use the s suffix so their embedded
    // NULs are kept.
    std::string raw;
    const char* key;    // read in section S, or null
    std::string value;  // what it reads as, in code page 1252
    const char* write;  // a value written to key "w" of S before the text is written back, or null
    // The whole text Serialize must produce, including the write when one is made.
    std::string written;
  } cases[] = {
      {"CR LF lines stay as they are", "[S]\r\nk=v\r\n", "k", "v", nullptr, "[S]\r\nk=v\r\n"},
      {"LF and CR alone end lines too; CR LF written", "[S]\nk=v\ra=b", "a", "b", nullptr, "[S]\r\nk=v\r\na=b\r\n"},
      {"blanks around names and values and blank lines go, inner blanks stay",
       "  [ S ]  \r\n\r\n  k \t=  spaced  value \t\r\n", "k", "spaced  value", nullptr, "[S]\r\nk=spaced  value\r\n"},
      {"keys before the first header stay before it", "top=1\r\n[S]\r\nk=v\r\n", "k", "v", nullptr,
       "top=1\r\n[S]\r\nk=v\r\n"},
      {"an empty header goes, and its lines join the section before once written", "[S]\r\na=1\r\n[]\r\nz=1\r\n",
       "z", "(none)", nullptr, "[S]\r\na=1\r\nz=1\r\n"},
      {"a header runs to its last ']', what follows is lost", "[a]b]c] tail\r\n[S] x ; c\r\nk=v\r\n", "k", "v",
       nullptr, "[a]b]c]\r\n[S]\r\nk=v\r\n"},
      {"comments, lines without '=' and a '[' without ']' are kept, and are no keys",
       "[S]\r\n[T\r\n;c=1\r\nnoeq\r\n#h=2\r\n", "noeq", "(none)", nullptr, "[S]\r\n[T\r\n;c=1\r\nnoeq\r\n#h=2\r\n"},
      {"the rest of a line after a NUL is lost", "[S]\r\na=1\0junk\r\nb=2"s, "a", "1", nullptr,
       "[S]\r\na=1\r\nb=2\r\n"},
      {"a value split at the first '=', and an empty key name", "[S]\r\nk=a=b\r\n=novalue\r\n", "", "novalue",
       nullptr, "[S]\r\nk=a=b\r\n=novalue\r\n"},
      {"bytes without a mark are taken as they are", "[S]\r\nu=\xC3\xA4\x81\x8D\r\n", "u", "\xC3\xA4\x81\x8D",
       nullptr, "[S]\r\nu=\xC3\xA4\x81\x8D\r\n"},
      {"UTF-8 after its mark, written back as UTF-8", "\xEF\xBB\xBF[S]\r\nu=\xC3\xA4\xE2\x82\xAC\r\n", "u",
       "\xE4\x80", "\xE4", "\xEF\xBB\xBF[S]\r\nu=\xC3\xA4\xE2\x82\xAC\r\nw=\xC3\xA4\r\n"},
      // A stray continuation byte, a lead byte before a plain one, a character code page 1252
      // lacks, and a sequence cut short by the line's end.
      {"UTF-8: each byte that begins no whole character is one '?'",
       "\xEF\xBB\xBF[S]\r\nu=\xC3(\xA0x\xE4\xB8\x80\xE2\x82\r\n", "u", "?(?x???", nullptr,
       "\xEF\xBB\xBF[S]\r\nu=?(?x???\r\n"},
      {"UTF-16LE after its mark, written back as UTF-16LE",
       "\xFF\xFE[\0S\0]\0\r\0\n\0k\0=\0\xAC\x20\0N\r\0\n\0"s, "k", "\x80?", "x\xE4",
       "\xFF\xFE[\0S\0]\0\r\0\n\0k\0=\0\xAC\x20?\0\r\0\n\0w\0=\0x\0\xE4\0\r\0\n\0"s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    plat::ini::Profile profile = plat::ini::Parse(c.raw);
    // 64 bytes is more than any value in this table needs, so nothing is cut here; cutting is the
    // next test's subject.
    char value[64];
    unsigned long error = 0;
    // Read returns the length without the NUL; when the key is absent the default "(none)" is what
    // lands in value, which is why the empty-header and no-'=' cases expect that text.
    const unsigned long length = plat::ini::Read(profile, "S", c.key, "(none)", value, sizeof value, &error);
    // Only the returned length of bytes is compared, so what follows them in value does not matter
    // here.
    EXPECT_EQ(c.value, std::string(value, length));
    if (c.write != nullptr) {
      // The write goes to key w of S, which the UTF-8 and UTF-16LE rows expect to see appended in
      // the file's own encoding.
      EXPECT_TRUE(plat::ini::ApplyWrite(profile, "S", "w", c.write));
    }
    const std::string written = plat::ini::Serialize(profile);
    EXPECT_EQ(c.written, written);
    // What is written reads back as itself.
    EXPECT_EQ(written, plat::ini::Serialize(plat::ini::Parse(written)));
  }
}

TEST(IniText, CutsResultsToTheBuffer) {
  // S has three keys plus a ';' line and a line without '='; T has only those two kinds of line; U
  // starts with an empty key name.
  const std::string lists =
      "[S]\r\nalpha=1\r\nbeta=2\r\ngamma=3\r\n;c=1\r\nnoeq\r\n[T]\r\n;c=1\r\nnoeq\r\n[U]\r\n=v\r\nw=1\r\n";
  // v holds ten letters, q the same ten in double quotes, s two letters in single quotes, and u
  // opens with a double quote but closes with a single one.
  const std::string values = "[S]\r\nv=abcdefghij\r\nq=\"abcdefghij\"\r\ns='ab'\r\nu=\"abc'\r\n";
  const struct {
    const char* name;
    // A reference to one of the two strings above, which outlive the table.
    const std::string& text;
    const char* section;
    const char* key;
    const char* defaultValue;
    // The size Read is told; the real buffer is 16 bytes longer.
    unsigned long size;
    std::string bytes;  // what the call writes; the bytes after it stay as they were
    // Read's return value, which leaves out the final NUL: with size 8 the section list
    // "S\0T\0U\0\0" fits in 7 bytes and gives 6; with size 7 the closing NUL is dropped and 5 is
    // given; with size 3 "T\0" no longer fits after "S\0", so T is dropped and 1 is given.
    unsigned long result;
    // What Read stores through its last argument; only the one-byte key list expects 87, the
    // bad-parameter case, and every other row expects it left at 0.
    unsigned long error;
  } cases[] = {
      {"sections: the whole list", lists, nullptr, nullptr, "DEF", 8, "S\0T\0U\0\0"s, 6, 0},
      {"sections: no room for the last NUL cuts the list", lists, nullptr, nullptr, "DEF", 7, "S\0T\0U\0"s, 5, 0},
      {"sections: a name that does not fit is dropped", lists, nullptr, nullptr, "DEF", 3, "S\0"s, 1, 0},
      {"sections: one byte", lists, nullptr, "k", "DEF", 1, "\0"s, 0, 0},
      {"keys: listed, but not ';' lines or lines without '='", lists, "S", nullptr, "DEF", 19,
       "alpha\0beta\0gamma\0\0"s, 17, 0},
      {"keys: room for the names but not the last NUL", lists, "S", nullptr, "DEF", 18, "alpha\0beta\0gamma\0"s, 16,
       0},
      {"keys: the name cut ends with one NUL", lists, "S", nullptr, "DEF", 10, "alpha\0be\0"s, 8, 0},
      {"keys: three bytes", lists, "S", nullptr, "DEF", 3, "a\0"s, 1, 0},
      {"keys: two bytes give the default", lists, "S", nullptr, "DEF", 2, "D\0"s, 1, 0},
      {"keys: one byte is a bad parameter", lists, "S", nullptr, "DEF", 1, "\0"s, 0, 87},
      {"keys: a section without any gives the default, blanks kept", lists, "T", nullptr, "XYZ   ", 64,
       "XYZ   \0"s, 6, 0},
      {"keys: a first name that is empty gives the default", lists, "U", nullptr, "DEF", 64, "DEF\0"s, 3, 0},
      {"keys: a missing section gives the default", lists, "V", nullptr, nullptr, 64, "\0"s, 0, 0},
      {"value: fits", values, "S", "v", "DEF", 11, "abcdefghij\0"s, 10, 0},
      {"value: cut to size - 1", values, "S", "v", "DEF", 10, "abcdefghi\0"s, 9, 0},
      {"value: one byte", values, "S", "v", "DEF", 1, "\0"s, 0, 0},
      {"quoted value: quotes dropped", values, "S", "q", "DEF", 12, "abcdefghij\0"s, 10, 0},
      {"quoted value: room for the text alone loses its last character", values, "S", "q", "DEF", 11,
       "abcdefghi\0"s, 9, 0},
      {"quoted value: short", values, "S", "s", "DEF", 3, "a\0"s, 1, 0},
      {"unequal quotes stay", values, "S", "u", "DEF", 64, "\"abc'\0"s, 5, 0},
      {"default: trailing spaces go", values, "S", "x", "DEF   ", 64, "DEF\0"s, 3, 0},
      {"default: one space of only spaces stays", values, "S", "x", "   ", 64, " \0"s, 1, 0},
      {"default: trimmed before it is cut", values, "S", "x", "ab  cd", 4, "ab \0"s, 3, 0},
      {"default: quotes dropped", values, "S", "x", "\"DEF\"", 64, "DEF\0"s, 3, 0},
      {"default: none", values, "S", "x", nullptr, 64, "\0"s, 0, 0},
      {"no room at all: nothing written", values, "S", "v", "DEF", 0, "", 0, 0},
  };
  // Every byte starts as 0xCC, so any byte Read touches beyond the expected ones shows up.
  const char kUntouched = '\xCC';
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    plat::ini::Profile profile = plat::ini::Parse(c.text);
    // The 16 extra bytes let the test see writes past the size Read was given.
    std::vector<char> buffer(c.size + 16, kUntouched);
    unsigned long error = 0;
    EXPECT_EQ(c.result, plat::ini::Read(profile, c.section, c.key, c.defaultValue, buffer.data(), c.size, &error));
    // First the bytes the call must write, then every remaining byte, including the 16 extra ones,
    // must still be the marker; with size 0 the whole buffer must stay untouched.
    EXPECT_EQ(c.bytes, std::string(buffer.data(), c.bytes.size()));
    EXPECT_EQ(std::string(buffer.size() - c.bytes.size(), kUntouched),
              std::string(buffer.begin() + static_cast<long>(c.bytes.size()), buffer.end()));
    // error starts at 0, so rows expecting 0 require Read to leave it at 0 or set it to 0.
    EXPECT_EQ(c.error, error);
  }
}

}  // namespace
