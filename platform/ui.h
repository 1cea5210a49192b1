// Message boxes and the cursor.
#pragma once

#include <cstdint>

namespace plat {

enum class MessageIcon { kNone, kStop, kInformation };

// A modal message box with an OK button and no owner window.
void ShowMessageBox(const char* text, const char* caption, MessageIcon icon);

// Tests replace the box with a recorder; null restores the real one.
using MessageBoxHook = void (*)(const char* text, const char* caption, MessageIcon icon);
void SetMessageBoxHook(MessageBoxHook hook);

// The wait cursor while the object lives, then the cursor shown before it (LoadCursorA and
// SetCursor on Windows; a terminal has no cursor to change).
class WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  [[maybe_unused]] std::uintptr_t m_previous = 0;  // Windows only
};

}  // namespace plat
