// What each back end (posix/ or win32/) supplies to the neutral part of the platform layer.
// Declared once here and included by both back ends and by the neutral files that call them;
// core code never includes it. Tests may, to reach the platform's own file calls.
#pragma once

#include "platform/files.h"
#include "platform/ui.h"

namespace plat {

// The ANSI code page of the machine, before any test chose another.
unsigned SystemAnsiCodePage();

// (The library's own strings are the back ends' too: LoadOwnString in modules.h, which reads the
// module's resources on Windows and the table the library passes in elsewhere.)

// A message box really shown to the user; ShowMessageBox goes here unless a test hooks it.
void ShowMessageBoxOnScreen(const char* text, const char* caption, MessageIcon icon);

// The run-time library's low-level file calls, as Files() gives them unless a test overrides
// them.
const FileCalls& PlatformFileCalls();

}  // namespace plat
