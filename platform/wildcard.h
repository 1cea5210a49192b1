// Windows' wildcard rules for file-name patterns (FindFirstFileA), for back ends that list
// directories themselves.
#pragma once

namespace plat {

// Whether a file name matches a pattern of FindFirstFileA: '*' stands for any run of characters,
// '?' for one, letters match without regard to case, trailing dots of the pattern are dropped,
// and a pattern ending in ".*" also takes the name without that extension ("*.*" takes every
// name). A long name matches also by its short (8.3) alias, whose extension is the first three
// characters of the long name's last extension: "*.exe" takes "setup.exe_old" as Windows does.
bool MatchesFilePattern(const char* pattern, const char* name);

// Whether a pattern matches every name ("*", "*.*"), so that a listing need not test each.
bool PatternMatchesEverything(const char* pattern);

}  // namespace plat
