#include "platform/backend.h"
#include "platform/posix/ansi.h"
#include "platform/text.h"

namespace plat {

// The machine speaks Western European, as a Wine prefix does in an English locale.
unsigned SystemAnsiCodePage() { return 1252; }

std::string AnsiFromConsole(const char* text) {
  return posix::HostSpeaksUtf8() ? posix::AnsiOfUtf8(text) : std::string(text);
}

std::string ConsoleFromAnsi(const char* text) {
  return posix::HostSpeaksUtf8() ? posix::Utf8OfAnsi(text) : std::string(text);
}

bool IsLeadByte(unsigned char c) {
  switch (AnsiCodePage()) {
    case 932:  // Japanese (Shift JIS)
      return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    case 936:  // Simplified Chinese (GBK)
    case 949:  // Korean
    case 950:  // Traditional Chinese (Big5)
      return c >= 0x81 && c <= 0xFE;
    default:
      return false;
  }
}

}  // namespace plat
