/*
 * Answers drive questions from the Wine prefix. A drive exists only if DriveRootOnHost maps its
 * letter. Its type comes from the Drives section of the prefix's system.reg. The current drive is
 * the first letter of the current directory, and drives are numbered 1 for A through 26 for Z.
 */
#include "platform/drives.h"


#include <cctype>
#include <fstream>
#include <string>

#include "platform/ascii.h"
#include "platform/posix/machine.h"

namespace plat {

namespace {

// The drive's value in the [Software\\Wine\\Drives] section of the machine's system.reg, as
// "d:"="cdrom"; "" when there is none.
std::string DriveValue(char letter) {
  std::ifstream reg(posix::PrefixDir() + "/system.reg");
  std::string line;
  bool inDrives = false;
  // The key for drive d is "d:"= with its quotes; it is compared ignoring case, so a "D:" line
  // matches too.
  const std::string key = std::string("\"") + letter + ":\"=";
  while (std::getline(reg, line)) {
    // A CRLF line loses its carriage return so that the closing quote is the last character.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') {
      const size_t end = line.find(']');
      const std::string section = line.substr(1, end == std::string::npos ? std::string::npos : end - 1);
      // The file writes each backslash twice, so the section text matched is
      // Software\\Wine\\Drives.
      inDrives = EqualIgnoringCase(section.c_str(), "Software\\\\Wine\\\\Drives");
      continue;
    }
    if (inDrives && line.size() > key.size() && EqualIgnoringCase(line.c_str(), key.size(), key.c_str(), key.size())) {
      std::string value = line.substr(key.size());
      // Only a quoted value counts; e.g. "d:"="cdrom" gives cdrom.
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        return value.substr(1, value.size() - 2);
      }
    }
  }
  return std::string();
}

}  // namespace

DriveType GetDriveTypeOf(const char* root) {
  if (root == nullptr || !std::isalpha(static_cast<unsigned char>(root[0])) || root[1] != ':') {
    return DriveType::kNoRootDirectory;
  }
  const char letter = AsciiLower(root[0]);
  if (posix::DriveRootOnHost(letter).empty()) return DriveType::kNoRootDirectory;
  const std::string value = DriveValue(letter);
  // A mapped drive with no type, or with "hd", counts as a fixed disk.
  if (value.empty() || EqualIgnoringCase(value.c_str(), "hd")) return DriveType::kFixed;
  if (EqualIgnoringCase(value.c_str(), "network")) return DriveType::kRemote;
  if (EqualIgnoringCase(value.c_str(), "cdrom")) return DriveType::kCdRom;
  if (EqualIgnoringCase(value.c_str(), "floppy")) return DriveType::kRemovable;
  if (EqualIgnoringCase(value.c_str(), "ramdisk")) return DriveType::kRamDisk;
  return DriveType::kUnknown;
}

int GetCurrentDrive() {
  const std::string current = posix::CurrentDirectory();
  if (current.empty()) return 0;  // no drive: the directory lies outside them all
  // E.g. a current directory of C:\GAMES gives 'C' - 'A' + 1 = 3.
  return AsciiUpper(current[0]) - 'A' + 1;
}

int SetCurrentDrive(int drive) {
  // Only 1 to 26 are accepted; the root "X:" goes to SetCurrentDirectory, giving 0 on success and
  // -1 otherwise.
  if (drive < 1 || drive > 26) return -1;
  const char path[3] = {static_cast<char>('A' + drive - 1), ':', '\0'};
  return posix::SetCurrentDirectory(path) == 0 ? 0 : -1;
}

}  // namespace plat
