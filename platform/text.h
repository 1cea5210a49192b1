// The system's ANSI code page: which bytes begin a double-byte character.
#pragma once

namespace plat {

// True when c is the first byte of a double-byte character under the ANSI code page in use.
bool IsLeadByte(unsigned char c);

// The code page that IsLeadByte follows: the system's own unless a test chose another.
unsigned AnsiCodePage();
// 0 returns to the system's own; for tests of double-byte handling.
void UseAnsiCodePage(unsigned codePage);

}  // namespace plat
