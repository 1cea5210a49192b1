#include "common/key_list.h"

#include <cstring>

#include "platform/profile.h"

namespace {

// A key exists when two reads with different defaults agree.
bool KeyExists(const char* section, const char* key, const char* fileName) {
  char first[2];
  char second[2];
  plat::GetProfileValue(section, key, "\x01", first, sizeof first, fileName);
  plat::GetProfileValue(section, key, "\x02", second, sizeof second, fileName);
  return std::strcmp(first, second) == 0;
}

}  // namespace

unsigned long ReadKeyList(const char* section, const char* defaultValue, char* buffer, unsigned long size,
                          const char* fileName) {
  if (buffer == nullptr || size == 0) return 0;
  if (size < 3) {
    std::memset(buffer, 0, size);
    return 0;
  }
  unsigned long length = plat::GetProfileValue(section, nullptr, defaultValue, buffer, size, fileName);
  if (length > size - 2) length = size - 2;
  buffer[length] = '\0';
  buffer[length + 1] = '\0';
  if (length == size - 2 && length > 0 && buffer[length - 1] != '\0') {
    // Filled to the end: the last name may be a cut one.
    unsigned long last = length - 1;
    while (last > 0 && buffer[last - 1] != '\0') --last;
    if (!KeyExists(section, buffer + last, fileName)) {
      buffer[last] = '\0';
      length = last;
    }
  }
  return length;
}

const char* NextKey(const char* key) { return key + std::strlen(key) + 1; }
