// The system's ANSI code page: which bytes begin a double-byte character, and text between it
// and the console.
#pragma once

#include <string>
#include <vector>

namespace plat {

// True when c is the first byte of a double-byte character under the ANSI code page in use.
bool IsLeadByte(unsigned char c);

// The code page that IsLeadByte follows: the system's own unless a test chose another.
unsigned AnsiCodePage();
// 0 returns to the system's own; for tests of double-byte handling.
void UseAnsiCodePage(unsigned codePage);

// Characters as console programs see them: on Windows each byte of the ANSI code page is one
// (0 to 255); on a Linux terminal that speaks UTF-8, each character is its Unicode code point
// (the same numbers for the letters both have), whatever bytes it takes. The characters of a
// text (a program's argument), and the text of characters, for the console.
std::vector<int> ConsoleCharacters(const char* text);
std::string ConsoleText(const std::vector<int>& characters);
// Whether a Linux terminal speaks UTF-8: -1 as the host's locale says (LC_ALL, LC_CTYPE, LANG),
// 0 or 1 as a test chooses. Windows consoles are not asked.
void UseUtf8Console(int choice);

}  // namespace plat
