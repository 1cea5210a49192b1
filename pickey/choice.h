// Pickey: asks for one key out of a list; the key's position in the list is the exit code.
#pragma once

constexpr int kChoiceBufferSize = 256;

// The choice list from the command line (argv as the run-time library splits it), upper-cased,
// into list. Its length, or 0 when the command line is rejected (exit code 0).
int ParseChoiceList(int argc, const char* const* argv, char list[kChoiceBufferSize]);

// Position (from 1) of the first list character equal to key, letters compared upper-cased;
// 0 when none is.
int ChoicePosition(const char* list, int key);

// Reads one key; false when the console cannot be read.
using KeyReader = bool (*)(int* key);

// Consecutive failed reads after which Pickey gives up with exit code 0.
constexpr int kMaxFailedReads = 3;

// The whole program: prompts on standard output until a listed key is pressed. The exit code.
int RunPickey(int argc, const char* const* argv, KeyReader readKey);
