// The promises of the manifest walk, checked on any list of bytes: shared by the image fuzz
// target and the unit test that replays its regression inputs on both builds.
#pragma once

#include <cstddef>
#include <string>

// The installation directory the checks walk lists for.
extern const char kCheckedInstallDir[];

// Walks list up and then down: true when every path it counted lies inside kCheckedInstallDir
// (no empty, "." or ".." part, no colon, at most 259 characters) and came back to 0. Else false,
// with the offending path in *why.
bool WalkKeepsItsPromises(const unsigned char* list, std::size_t size, std::string* why);
