// What each back end (posix/ or win32/) supplies to the neutral part of the platform layer.
// Declared once here and included by both back ends and by the neutral files that call them;
// core code never includes it. Tests may, to reach the platform's own file calls.
#pragma once

#include "platform/console.h"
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

// One key press as the console gives it: a character, or a key without one by its scan code.
struct ConsoleKeyPress {
  bool hasCharacter;
  int character;  // its code, as ReadConsoleKeyWithEcho gives it
  unsigned scanCode;
  bool enhanced;
  KeyModifier modifier;
};

// Reads key presses from the console and hands each to take, until take puts a key in *key and
// returns true. The console gives single keys, without echoing them, until then (a terminal in
// raw mode, the console's input mode off), also while take passes keys over. False when the
// console cannot be opened or read.
using ConsoleKeyTaker = bool (*)(const ConsoleKeyPress& press, int* key);
bool ReadConsoleKeyPresses(ConsoleKeyTaker take, int* key);

// Shows a key's code on the console itself, not on standard output, as EchoOfKey spells it in
// the console's character set.
void EchoConsoleKey(int code);

}  // namespace plat
