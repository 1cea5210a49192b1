/*
 * Shows a modal message box, and swaps in the wait cursor for the life of a WaitCursor object.
 */
#include "platform/backend.h"

#include <windows.h>

namespace plat {

void ShowMessageBoxOnScreen(const char* text, const char* caption, MessageIcon icon) {
  UINT style = MB_OK;
  if (icon == MessageIcon::kStop) style |= MB_ICONSTOP;
  if (icon == MessageIcon::kInformation) style |= MB_ICONINFORMATION;
  MessageBoxA(nullptr, text, caption, style);
}

WaitCursor::WaitCursor()
    : m_previous(reinterpret_cast<std::uintptr_t>(SetCursor(LoadCursorA(nullptr, IDC_WAIT)))) {}

// Puts back the cursor SetCursor returned at construction.
WaitCursor::~WaitCursor() { SetCursor(reinterpret_cast<HCURSOR>(m_previous)); }

}  // namespace plat
