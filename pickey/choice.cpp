#include "pickey/choice.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/ascii.h"
#include "platform/text.h"

namespace {

// Letters a to z only; every other code, 128 and above too, stays as it is.
int UpperCase(int c) { return static_cast<unsigned char>(plat::AsciiUpper(static_cast<char>(c))); }

}  // namespace

int ParseChoiceList(int argc, const char* const* argv, char list[kChoiceBufferSize]) {
  if (argc < 2) {
    std::strcpy(list, "YN");
    return 2;
  }
  if (argc > 2) return 0;
  const char* arg = argv[1];
  if (arg[0] != '/' || UpperCase(static_cast<unsigned char>(arg[1])) != 'C') return 0;
  const char* choices = arg + 2;
  if (*choices == ':') ++choices;
  // At most 256 characters are taken, and the buffer ends at its 256th byte at the latest.
  std::strncpy(list, choices, kChoiceBufferSize);
  list[kChoiceBufferSize - 1] = '\0';
  const int length = static_cast<int>(std::strlen(list));
  if (length == 0 || length >= 255) return 0;
  for (int i = 0; i < length; ++i) list[i] = static_cast<char>(UpperCase(static_cast<unsigned char>(list[i])));
  return length;
}

int ChoicePosition(const char* list, int key) {
  const int wanted = UpperCase(key & 0xFF);
  for (int i = 0; list[i] != '\0'; ++i) {
    if (static_cast<unsigned char>(list[i]) == wanted) return i + 1;
  }
  return 0;
}

int RunPickey(int argc, const char* const* argv, KeyReader readKey) {
  char list[kChoiceBufferSize];
  if (ParseChoiceList(argc, argv, list) == 0) return 0;
  int failedReads = 0;
  for (;;) {
    // The list is in the ANSI code page; the console may show another character set.
    const std::string prompt = "[" + std::string(list) + "]? ";
    std::fputs(plat::ConsoleFromAnsi(prompt.c_str()).c_str(), stdout);
    std::fflush(stdout);
    int key = 0;
    if (readKey(&key)) {
      failedReads = 0;
      const int position = ChoicePosition(list, key);
      if (position != 0) return position;
    } else if (++failedReads >= kMaxFailedReads) {
      // No console to read from: give up rather than prompt without end.
      std::printf("\n");
      std::fflush(stdout);
      return 0;
    }
    std::printf("\a\n");
    std::fflush(stdout);
  }
}
