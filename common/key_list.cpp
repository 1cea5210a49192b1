#include "common/key_list.h"

#include <cstring>

#include "platform/profile.h"

// A key exists when two reads with different defaults agree.
bool KeyExists(const char* section, const char* key, const char* fileName) {
  char first[2];
  char second[2];
  plat::GetProfileValue(section, key, "\x01", first, sizeof first, fileName);
  plat::GetProfileValue(section, key, "\x02", second, sizeof second, fileName);
  return std::strcmp(first, second) == 0;
}

unsigned long ReadKeyList(const char* section, const char* defaultValue, char* buffer, unsigned long size,
                          const char* fileName) {
  if (buffer == nullptr || size == 0) return 0;
  if (size < 3) {
    std::memset(buffer, 0, size);
    return 0;
  }
  unsigned long length = plat::GetProfileValue(section, nullptr, defaultValue, buffer, size, fileName);
  if (length > size - 2) length = size - 2;
  // The platform ends a list with two zeros, a cut list or the default with one.
  buffer[length] = '\0';
  buffer[length + 1] = '\0';
  const unsigned long end = (length > 0 && buffer[length - 1] == '\0') ? length : length + 1;
  if (length != size - 2 || end != length + 1) return length == 0 ? 0 : end;

  // Filled to the end: the last name may be a cut one, unless it is the default itself.
  unsigned long last = length - 1;
  while (last > 0 && buffer[last - 1] != '\0') --last;
  const bool isDefault = last == 0 && defaultValue != nullptr && std::strcmp(buffer, defaultValue) == 0;
  if (isDefault || KeyExists(section, buffer + last, fileName)) return end;
  buffer[last] = '\0';
  return last;
}

const char* NextKey(const char* key) { return key + std::strlen(key) + 1; }
