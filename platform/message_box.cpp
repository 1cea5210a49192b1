// Message boxes go through one place, so that tests can record them instead.
#include "platform/backend.h"

namespace plat {

namespace {
MessageBoxHook g_hook = nullptr;
}

void SetMessageBoxHook(MessageBoxHook hook) { g_hook = hook; }

void ShowMessageBox(const char* text, const char* caption, MessageIcon icon) {
  if (g_hook != nullptr) {
    g_hook(text, caption, icon);
  } else {
    ShowMessageBoxOnScreen(text, caption, icon);
  }
}

}  // namespace plat
