#include <cstring>

#include "platform/modules.h"

namespace plat {

// The string table of the library this is linked into, from the same source as its Windows
// resources; the library defines it.
struct OwnString {
  unsigned id;
  const char* text;
};
extern const OwnString kOwnStrings[];
extern const unsigned kOwnStringCount;

int LoadOwnString(unsigned id, char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  for (unsigned i = 0; i < kOwnStringCount; ++i) {
    if (kOwnStrings[i].id != id) continue;
    const int length = static_cast<int>(std::strlen(kOwnStrings[i].text));
    const int copied = length < size - 1 ? length : size - 1;
    std::memcpy(buffer, kOwnStrings[i].text, copied);
    buffer[copied] = '\0';
    return copied;
  }
  return 0;
}

}  // namespace plat
