#include "launcher/staging.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/file_utils.h"
#include "platform/files.h"
#include "platform/path_size.h"
#include "platform/ui.h"

const char* const kRequiredFiles[17] = {
    "_INST32I.EX_", "_ISDEL.EXE", "_SETUP.DLL", "_sys1.cab",    "_user1.cab", "DATA.TAG",
    "data1.cab",    "lang.dat",   "layout.bin", "MakeDisk.bat", "os.dat",     "Pickey.exe",
    "setup.bmp",    "setup.dat",  "SETUP.EXE",  "SETUP.INI",    "setup.lid",
};
const char* const kDataCabinets[8] = {
    "data2.cab", "data3.cab", "data4.cab", "data5.cab",
    "data6.cab", "data7.cab", "data8.cab", "data9.cab",
};
const char kSetupScript[] = "SETUP.INS";
const char kPathTooLongFormat[] = "Path too long to build %s.\nMove the setup files to a directory with a shorter path.";

namespace {

using plat::kPathSize;
constexpr unsigned kMessageSize = 100;

// Longest name of the file set: every staged path must leave room for it.
std::size_t LongestFileName() {
  std::size_t longest = std::strlen(kSetupScript);
  for (const char* name : kRequiredFiles) longest = std::max(longest, std::strlen(name));
  for (const char* name : kDataCabinets) longest = std::max(longest, std::strlen(name));
  return longest;
}

}  // namespace

void ShowMessage(const char* text, const char* caption) {
  plat::ShowMessageBox(text, caption, plat::MessageIcon::kNone);
}

int ShowCopyError(const char* name) {
  char message[kMessageSize];
  std::snprintf(message, sizeof message, "Error copying: %s", name);
  ShowMessage(message, "Copy error");
  return 0;
}

int CopyEditionFile(const char* sourceDir, const char* destDir, const char* name) {
  char sourcePath[kPathSize];
  char destPath[kPathSize];
  if (!JoinPath(sourcePath, sizeof sourcePath, sourceDir, name) ||
      !JoinPath(destPath, sizeof destPath, destDir, name)) {
    return plat::kErrNameTooLong;
  }
  return CopyOneFile(sourcePath, destPath);
}

int StageEditionFiles(const char* sourceDir, const char* editionName, int deleteSources) {
  // Refuse a place where a file's path would not fit, before anything is created or copied.
  char editionDir[kPathSize];
  if (std::strlen(sourceDir) + std::strlen(editionName) + 1 + LongestFileName() >= kPathSize ||
      !JoinPath(editionDir, sizeof editionDir, sourceDir, editionName)) {
    char message[kMessageSize];
    std::snprintf(message, sizeof message, kPathTooLongFormat, editionName);
    ShowMessage(message, "Copy error");
    return 0;
  }
  plat::MakeDirectory(editionDir);  // an existing directory is reused
  // ... but not a link in its place: it could lead back to the sources, or off the medium.
  if (plat::IsLinkName(editionDir)) return ShowCopyError(kRequiredFiles[0]);
  EnsureTrailingBackslash(editionDir, sizeof editionDir);

  for (const char* name : kRequiredFiles) {
    if (CopyEditionFile(sourceDir, editionDir, name) != 0) return ShowCopyError(name);
  }
  for (const char* name : kDataCabinets) {
    const int result = CopyEditionFile(sourceDir, editionDir, name);
    if (result != 0 && result != plat::kErrNoEntry) return ShowCopyError(name);
  }
  if (CopyEditionFile(sourceDir, editionDir, kSetupScript) != 0) return ShowCopyError(kSetupScript);

  if (deleteSources == 0) return 1;
  // A file that cannot be deleted (a read-only medium) is passed over.
  char path[kPathSize];
  auto deleteSource = [&path, sourceDir](const char* name) {
    if (JoinPath(path, sizeof path, sourceDir, name)) plat::DeleteFileAt(path);
  };
  for (const char* name : kRequiredFiles) deleteSource(name);
  for (const char* name : kDataCabinets) deleteSource(name);
  deleteSource(kSetupScript);
  return 1;
}
