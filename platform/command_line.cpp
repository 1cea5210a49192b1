/*
 * Splits a command line into words: runs of spaces and tabs separate words outside double quotes.
 * Backslashes count only before a quote: an even run halves and the quote toggles quoting (`\\"`
 * gives one backslash), an odd run halves and the quote is literal. Quotes alone still yield a
 * word, which may be empty.
 */
#include "platform/command_line.h"

namespace plat {

std::vector<std::string> SplitCommandLine(const char* commandLine) {
  std::vector<std::string> words;
  const char* p = commandLine;
  for (;;) {
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '\0') break;
    std::string word;
    bool quoted = false;
    while (*p != '\0' && (quoted || (*p != ' ' && *p != '\t'))) {
      size_t backslashes = 0;
      while (*p == '\\') {
        ++backslashes;
        ++p;
      }
      if (*p == '"') {
        word.append(backslashes / 2, '\\');
        if (backslashes % 2 == 1) {
          word += '"';
        } else if (quoted && p[1] == '"') {
          word += '"';  // "" inside quotes is a literal quote
          ++p;
        } else {
          quoted = !quoted;
        }
        ++p;
      } else {
        word.append(backslashes, '\\');
        // A space or tab ending the word, or the end of the line, is left for the outer loops.
        if (*p != '\0' && (quoted || (*p != ' ' && *p != '\t'))) word += *p++;
      }
    }
    words.push_back(word);
  }
  return words;
}

}  // namespace plat
