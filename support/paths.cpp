/*
 * Splits paths at their last backslash or slash, and finds the directory of the running program
 * once per process, keeping it only when the path starts with a drive letter.
 */
#include "support/paths.h"

#include "platform/path_size.h"
#include "platform/process.h"

namespace support {

namespace {

// With no separator it returns 0, so a bare name is all base name with an empty directory;
// "C:\\A\\B.EXE" gives 5, so the base name is "B.EXE" and the directory "C:\\A\\".
std::size_t AfterLastSeparator(const std::string& path) {
  const std::size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? 0 : cut + 1;
}

}  // namespace

std::string BaseName(const std::string& path) { return path.substr(AfterLastSeparator(path)); }

std::string DirectoryOf(const std::string& path) { return path.substr(0, AfterLastSeparator(path)); }

const char* OwnBinDirectory() {
  static const std::string dir = [] {
    char path[plat::kPathSize] = "";
    // Only a path whose second character is a colon counts; otherwise the empty result is what is
    // kept for the rest of the process.
    const bool onADrive = plat::OwnProgramPath(path, sizeof path) && path[0] != '\0' && path[1] == ':';
    return onADrive ? DirectoryOf(path) : std::string();
  }();
  return dir.c_str();
}

}  // namespace support
