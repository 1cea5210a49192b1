// The contract of each back end (posix/, win32/) is the platform's public headers: it implements
// what they declare, as SQLite's os_*.c and libuv's src/*/ do theirs. This header holds only the
// hooks between the back ends and the neutral files of the platform layer (the code page, the
// message box really shown, the console's raw keys), which no caller outside the layer may
// use: core code, tools and tests never include it.
#pragma once

#include "platform/console.h"
#include "platform/ui.h"

namespace plat {

// The ANSI code page of the machine, before any test chose another.
unsigned SystemAnsiCodePage();

// (The library's own strings are the back ends' too: LoadOwnString in modules.h, which reads the
// module's resources on Windows and the table the library passes in elsewhere.)

// A message box really shown to the user; ShowMessageBox goes here unless a test hooks it.
void ShowMessageBoxOnScreen(const char* text, const char* caption, MessageIcon icon);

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
