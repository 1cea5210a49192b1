#include "platform/ascii.h"

namespace plat {

bool EqualIgnoringCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    if (AsciiUpper(*a) != AsciiUpper(*b)) return false;
    if (*a == '\0') return true;
  }
}

bool EqualIgnoringCase(const char* a, unsigned long aLength, const char* b, unsigned long bLength) {
  if (aLength != bLength) return false;
  for (unsigned long i = 0; i < aLength; ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

void UpperCaseInPlace(char* text) {
  for (; *text != '\0'; ++text) *text = AsciiUpper(*text);
}

}  // namespace plat
