/*
 * Copies a string, found by its number in a given table, into a caller's buffer.
 */
#include <cstring>

#include "platform/modules.h"

namespace plat {

int LoadOwnString(const OwnStringTable& table, unsigned id, char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  for (unsigned i = 0; i < table.count; ++i) {
    if (table.strings[i].id != id) continue;
    const int length = static_cast<int>(std::strlen(table.strings[i].text));
    // Truncates to leave room for the terminator: "hello" into size 4 gives "hel" and returns 3.
    const int copied = length < size - 1 ? length : size - 1;
    std::memcpy(buffer, table.strings[i].text, copied);
    buffer[copied] = '\0';
    return copied;
  }
  return 0;
}

}  // namespace plat
