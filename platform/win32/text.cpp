#include "platform/backend.h"
#include "platform/text.h"

#include <windows.h>

namespace plat {

unsigned SystemAnsiCodePage() { return GetACP(); }

std::string AnsiFromConsole(const char* text) { return text; }

std::string ConsoleFromAnsi(const char* text) { return text; }

bool IsLeadByte(unsigned char c) { return IsDBCSLeadByteEx(AnsiCodePage(), c) != 0; }

}  // namespace plat
