/*
 * Draws a message box as text on the terminal and waits for a key; the wait cursor does nothing
 * here.
 */
#include "platform/backend.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/posix/terminal.h"

namespace plat {

void ShowMessageBoxOnScreen(const char* text, const char* caption, MessageIcon icon) {
  // Drawn as a box in the terminal; any key closes it, as OK.
  std::string body(text);
  if (icon == MessageIcon::kStop) body = "(X) " + body;
  std::string line = "+-- " + std::string(caption) + " ";
  std::printf("\n%s\n", line.c_str());
  size_t start = 0;
  // The test is `<=`, so empty text still prints one line, and text ending in a newline prints an
  // empty last line ("a\n" gives "a" and "").
  while (start <= body.size()) {
    size_t end = body.find('\n', start);
    if (end == std::string::npos) end = body.size();
    std::printf("| %s\n", body.substr(start, end - start).c_str());
    start = end + 1;
  }
  std::printf("|            [ OK ]\n+--\n");
  std::fflush(stdout);
  int key;
  // Cursor-key sequences are skipped; the end of input closes the box like any other key.
  do {
    key = posix::ReadDialogKey();
  } while (key == posix::kKeyIgnored);
}

WaitCursor::WaitCursor() {}

WaitCursor::~WaitCursor() {}

}  // namespace plat
