#include "platform/backend.h"
#include "platform/text.h"

#include <windows.h>

namespace plat {

unsigned SystemAnsiCodePage() { return GetACP(); }

bool IsLeadByte(unsigned char c) { return IsDBCSLeadByteEx(AnsiCodePage(), c) != 0; }

}  // namespace plat
