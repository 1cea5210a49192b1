// Names of files as tools and tests need them. Never linked into a deliverable.
#pragma once

#include <string>

namespace support {

// What the build gives its programs and loadable modules after their names.
#ifdef _WIN32
inline constexpr char kExecutableSuffix[] = ".exe";
inline constexpr char kModuleSuffix[] = ".dll";
#else
inline constexpr char kExecutableSuffix[] = "";
inline constexpr char kModuleSuffix[] = ".so";
#endif

// The last part of a path (after its last backslash or slash).
std::string BaseName(const std::string& path);
// Everything before the last part, with its separator; "" for a bare name.
std::string DirectoryOf(const std::string& path);

// The directory this program's file lies in (the build's bin directory) as a Windows path, with
// a trailing backslash; "" when it cannot be told or lies on no drive of the machine (a Linux
// program started from a directory the machine does not map).
const char* OwnBinDirectory();

}  // namespace support
