/*
 * Win32 text helpers: console text maps to one int per byte and back, and lead-byte tests ask
 * Windows using AnsiCodePage().
 */
#include "platform/backend.h"
#include "platform/text.h"

#include <windows.h>

namespace plat {

unsigned SystemAnsiCodePage() { return GetACP(); }

void UseUtf8Console(int) {}

std::vector<int> ConsoleCharacters(const char* text) {
  std::vector<int> characters;
  // Through unsigned char, byte 0xE9 becomes 233, not -23.
  for (const char* p = text; *p != '\0'; ++p) characters.push_back(static_cast<unsigned char>(*p));
  return characters;
}

std::string ConsoleText(const std::vector<int>& characters) {
  std::string text;
  for (int c : characters) text += static_cast<char>(c);
  return text;
}

bool IsLeadByte(unsigned char c) { return IsDBCSLeadByteEx(AnsiCodePage(), c) != 0; }

}  // namespace plat
