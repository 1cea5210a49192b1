// Pickey: asks for one key out of a list; the key's position in the list is the exit code.
#pragma once

constexpr int kChoiceBufferSize = 256;

// The choice list: its characters as codes (each byte of the ANSI code page on Windows; each
// character's code point on a Linux terminal that speaks UTF-8), letters a to z upper-cased.
struct ChoiceList {
  int codes[kChoiceBufferSize];
  int length;
};

// The choice list from the command line (argv as the run-time library splits it). Its length,
// or 0 when the command line is rejected (exit code 0).
int ParseChoiceList(int argc, const char* const* argv, ChoiceList* list);

// Position (from 1) of the first list character equal to key, letters compared upper-cased;
// 0 when none is.
int ChoicePosition(const ChoiceList& list, int key);

// Reads one key (a code as the list has them); false when the console cannot be read.
using KeyReader = bool (*)(int* key);

// Consecutive failed reads after which Pickey gives up with exit code 0.
constexpr int kMaxFailedReads = 3;

// The whole program: prompts on standard output until a listed key is pressed. The exit code.
int RunPickey(int argc, const char* const* argv, KeyReader readKey);
