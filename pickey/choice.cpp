/*
 * Implements Pickey: parses an optional /C choice list, then prompts until a key in the list is
 * read, and returns that key's position counted from 1.
 */
#include "pickey/choice.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/ascii.h"
#include "platform/text.h"

int ParseChoiceList(int argc, const char* const* argv, ChoiceList* list) {
  list->length = 0;
  if (argc < 2) {
    list->codes[0] = 'Y';
    list->codes[1] = 'N';
    list->length = 2;
    // With no argument the list is YN, so Y gives 1 and N gives 2.
    return 2;
  }
  if (argc > 2) return 0;
  const char* arg = argv[1];
  // More than one argument, or one not starting with /C or /c, is rejected with 0.
  if (arg[0] != '/' || plat::AsciiUpper(arg[1]) != 'C') return 0;
  const char* choices = arg + 2;
  // The colon is optional: /CABC and /C:ABC give the same list.
  if (*choices == ':') ++choices;
  // At most 254 characters: the list and its end fill a buffer of 256 at the most.
  const std::vector<int> characters = plat::ConsoleCharacters(choices);
  // An empty list (/C or /C:) is rejected as well.
  if (characters.empty() || characters.size() >= 255) return 0;
  for (int c : characters) list->codes[list->length++] = plat::AsciiUpper(c);
  return list->length;
}

int ChoicePosition(const ChoiceList& list, int key) {
  const int wanted = plat::AsciiUpper(key);
  for (int i = 0; i < list.length; ++i) {
    if (list.codes[i] == wanted) return i + 1;
  }
  return 0;
}

int RunPickey(int argc, const char* const* argv, KeyReader readKey) {
  ChoiceList list;
  if (ParseChoiceList(argc, argv, &list) == 0) return 0;
  const std::string shownList = plat::ConsoleText(std::vector<int>(list.codes, list.codes + list.length));
  int failedReads = 0;
  for (;;) {
    std::printf("[%s]? ", shownList.c_str());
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
    // A key not in the list and a failed read below the limit both ring the bell and prompt again;
    // a good read resets the count, so only three failures in a row end the program.
    std::printf("\a\n");
    std::fflush(stdout);
  }
}
