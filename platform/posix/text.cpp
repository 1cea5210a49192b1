#include "platform/backend.h"
#include "platform/cp1252.h"
#include "platform/posix/ansi.h"
#include "platform/text.h"

namespace plat {

// The machine speaks Western European, as a Wine prefix does in an English locale.
unsigned SystemAnsiCodePage() { return 1252; }

void UseUtf8Console(int choice) { posix::ChooseUtf8(choice); }

std::vector<int> ConsoleCharacters(const char* text) {
  std::vector<int> characters;
  const std::string bytes = text;
  for (size_t i = 0; i < bytes.size();) {
    unsigned length = 1;
    const int c = posix::HostSpeaksUtf8() ? DecodeUtf8(bytes, i, &length) : static_cast<unsigned char>(bytes[i]);
    characters.push_back(c);
    i += length;
  }
  return characters;
}

std::string ConsoleText(const std::vector<int>& characters) {
  std::string text;
  for (int c : characters) {
    if (posix::HostSpeaksUtf8()) {
      AppendUtf8(&text, static_cast<unsigned>(c));
    } else {
      text += static_cast<char>(c);
    }
  }
  return text;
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
