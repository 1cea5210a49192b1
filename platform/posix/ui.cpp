#include "platform/ui.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/posix/terminal.h"

namespace plat {

namespace {
MessageBoxHook g_hook = nullptr;
}

void SetMessageBoxHook(MessageBoxHook hook) { g_hook = hook; }

void ShowMessageBox(const char* text, const char* caption, MessageIcon icon) {
  if (g_hook != nullptr) {
    g_hook(text, caption, icon);
    return;
  }
  // Drawn as a box in the terminal; any key closes it, as OK.
  std::string body(text);
  if (icon == MessageIcon::kStop) body = "(X) " + body;
  std::string line = "+-- " + std::string(caption) + " ";
  std::printf("\n%s\n", line.c_str());
  size_t start = 0;
  while (start <= body.size()) {
    size_t end = body.find('\n', start);
    if (end == std::string::npos) end = body.size();
    std::printf("| %s\n", body.substr(start, end - start).c_str());
    start = end + 1;
  }
  std::printf("|            [ OK ]\n+--\n");
  std::fflush(stdout);
  int key;
  do {
    key = posix::ReadDialogKey();
  } while (key == posix::kKeyIgnored);
}

}  // namespace plat
