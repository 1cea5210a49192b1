#include "platform/ui.h"

#include <windows.h>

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
  UINT style = MB_OK;
  if (icon == MessageIcon::kStop) style |= MB_ICONSTOP;
  if (icon == MessageIcon::kInformation) style |= MB_ICONINFORMATION;
  MessageBoxA(nullptr, text, caption, style);
}

}  // namespace plat
