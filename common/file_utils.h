// File utilities shared by the launcher and the setup extension library.
#pragma once

#include <cstddef>

#include "platform/path_size.h"

// Appends one backslash to a non-empty directory path whose last backslash is not its last
// character, so that a name can be joined to it. The search for the last backslash takes
// double-byte characters of the ANSI code page whole. Returns false, leaving the path unchanged,
// when the buffer of bufferSize bytes has no room for the backslash.
bool EnsureTrailingBackslash(char* path, std::size_t bufferSize);

// The one way a directory and a name are joined: out := directory, a backslash by the rule
// above, name. False, with out left as it was, when the whole would not fit in outSize bytes: a
// path is never cut into another one. out may be directory itself.
bool JoinPath(char* out, std::size_t outSize, const char* directory, const char* name);

// Copies the file at sourcePath to destPath as bytes, creating the destination or replacing the
// contents of an existing one. Returns 0 on success, else the run-time library error number of
// the step that failed (2 for a missing source, 12 for no memory, 13 for access denied). Two
// names equal but for letter case count as one file and give 0 without touching it; two other
// names of one file (a link, a hard link) give 22 and leave it as it was.
int CopyOneFile(const char* sourcePath, const char* destPath);

// The largest copy pass, and the largest copy buffer.
constexpr unsigned kCopyBufferCap = 0xFF00;
