// Message boxes and the cursor.
#pragma once

namespace plat {

enum class MessageIcon { kNone, kStop, kInformation };

// A modal message box with an OK button and no owner window.
void ShowMessageBox(const char* text, const char* caption, MessageIcon icon);

// Tests replace the box with a recorder; null restores the real one.
using MessageBoxHook = void (*)(const char* text, const char* caption, MessageIcon icon);
void SetMessageBoxHook(MessageBoxHook hook);

}  // namespace plat
