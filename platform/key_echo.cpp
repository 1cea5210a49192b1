/*
 * Echoes a key code's low byte: empty for 0, caret form for controls (0x01 gives "^A").
 */
#include "platform/console.h"

namespace plat {

std::string EchoOfKey(int code) {
  const int c = code & 0xFF;
  if (c == 0) return std::string();
  if (c < 0x20 || c == 0x7F) return std::string{'^', static_cast<char>(c ^ 0x40)};
  return std::string(1, static_cast<char>(c));
}

}  // namespace plat
