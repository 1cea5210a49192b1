// The system's ANSI code page: which bytes begin a double-byte character, and text between it
// and the console.
#pragma once

#include <string>

namespace plat {

// True when c is the first byte of a double-byte character under the ANSI code page in use.
bool IsLeadByte(unsigned char c);

// The code page that IsLeadByte follows: the system's own unless a test chose another.
unsigned AnsiCodePage();
// 0 returns to the system's own; for tests of double-byte handling.
void UseAnsiCodePage(unsigned codePage);

// The system works in the ANSI code page; the console (a Linux terminal) may speak another
// character set, UTF-8 most often. Text from the console (a program's arguments) into the ANSI
// code page, a character it lacks becoming '?', and text for the console from the ANSI code
// page. On Windows the two are the same text.
std::string AnsiFromConsole(const char* text);
std::string ConsoleFromAnsi(const char* text);

}  // namespace plat
