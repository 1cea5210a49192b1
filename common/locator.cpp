/*
 * Locates the package's installation by walking directory trees for its marker file.
 * FindFileInTree runs a depth-first walk that records each directory's identity, so links never
 * lead into a directory twice. LocateQuorvex first requires the product INI file to list programs.
 * It then tries the directories the INI files name, the default directories on each fixed drive,
 * and last every fixed drive's root, and cuts the found path before "BIN". The searches work
 * through the process's current drive and directory. FindInKnownPlaces and FindOnFixedDrives
 * restore both, while IsQuorvexInstalledIn restores only the directory.
 */
#include "common/locator.h"

#include <cstddef>
#include <cstring>
#include <functional>
#include <unordered_set>

#include "common/file_utils.h"
#include "common/key_list.h"
#include "common/product_ini.h"
#include "platform/ascii.h"
#include "platform/directory.h"
#include "platform/drives.h"
#include "platform/files.h"
#include "platform/profile.h"

const char kMarkerFile[] = "Pelmo40.DLL";

namespace {

using plat::kPathSize;
const char* const kDefaultDirectories[] = {"\\QUORVEX4\\BIN", "\\QUORVEX32\\BIN", "\\QUORVX\\BIN"};

bool IsMissing(const char* value) { return plat::EqualIgnoringCase(value, kMissingValue); }

bool IsFixedDrive(char letter) {
  // The drive's root, such as "C:\" for 'C', is what the drive-type query takes.
  const char root[4] = {letter, ':', '\\', '\0'};
  return plat::GetDriveTypeOf(root) == plat::DriveType::kFixed;
}

// Searches below a directory named by a product INI file's projects setting: its parent's BIN.
bool FindBesideProjects(const char* iniFile, const char* fileName, char* foundPath) {
  char projects[150];
  plat::GetProfileValue(kPathsSection, kProjectPathKey, "", projects, sizeof projects, iniFile);
  // Each step runs only when the one before succeeded: a projects setting of "\QV\PROJ" goes up to
  // "\QV" and into "\QV\BIN" before walking; the current directory is left wherever the chain
  // stopped.
  return projects[0] != '\0' && plat::ChangeDirectory(projects) == 0 && plat::ChangeDirectory("..") == 0 &&
         plat::ChangeDirectory("BIN") == 0 && FindFileInTree(fileName, foundPath, nullptr) != 0;
}

// The "APPLETS" key list of the product INI file; false when it reads "EMPTY".
bool ReadAppletKeys(char* keys, unsigned size) {
  // With no keys the list holds "EMPTY" as its one name, and that is what the check on the next
  // line sees.
  ReadKeyList(kAppletsSection, kMissingValue, keys, size, kCurrentIni);
  return !IsMissing(keys);
}

// The directories one walk has entered, by identity: links can lead into a directory again,
// and a tree with two links to each side would double at every level.
struct IdentityHash {
  std::size_t operator()(const plat::FileIdentity& id) const {
    // Equal identities always hash alike, which is all the set needs.
    return std::hash<unsigned long long>()(id.index * 31 + id.volume);
  }
};
using DirectoriesSeen = std::unordered_set<plat::FileIdentity, IdentityHash>;

int SearchDirectory(const char* fileName, char* foundPath, const char* directory, DirectoriesSeen* seen) {
  char pattern[kPathSize];
  // A directory too long to take the pattern is not listed and counts as not found.
  if (!JoinPath(pattern, sizeof pattern, directory, "*.*")) return 0;
  plat::DirectoryListing listing(pattern);
  plat::FileIdentity identity;
  // A directory already recorded is left at once, which ends loops through links; one whose
  // identity cannot be read is walked without being recorded.
  if (listing.Identity(&identity) && !seen->insert(identity).second) return 0;

  plat::DirectoryEntry entry;
  char path[kPathSize];
  while (listing.Next(&entry)) {
    if (entry.directory) {
      // The walk only goes downward: "." and ".." are never entered.
      if (std::strcmp(entry.name, ".") == 0 || std::strcmp(entry.name, "..") == 0) continue;
      // Hidden directories are not entered, as hidden files are not matched below.
      if (listing.IsHidden(entry)) continue;
      // A path that would not fit is passed over, never cut into another one.
      if (!JoinPath(path, sizeof path, directory, entry.name)) continue;
      // The first match ends the whole walk: each level returns 1 at once, so foundPath keeps that
      // match.
      if (SearchDirectory(fileName, foundPath, path, seen)) return 1;
    } else if (plat::EqualIgnoringCase(entry.name, fileName) && !listing.IsHidden(entry) &&
               JoinPath(path, sizeof path, directory, entry.name)) {
      std::strcpy(foundPath, path);
      return 1;
    }
  }
  return 0;
}

}  // namespace

int FindFileInTree(const char* fileName, char* foundPath, const char* startDirectory) {
  char directory[kPathSize];
  if (startDirectory != nullptr) {
    // A start path that would not fit the buffer gives 0 rather than being cut.
    if (std::strlen(startDirectory) >= kPathSize) return 0;
    std::strcpy(directory, startDirectory);
  } else if (!plat::GetCurrentDir(directory, sizeof directory)) {
    return 0;
  }
  // Each walk starts with an empty set, so one walk's directories do not hide them from the next.
  DirectoriesSeen seen;
  return SearchDirectory(fileName, foundPath, directory, &seen);
}

int FindInKnownPlaces(const char* fileName, char* foundPath) {
  // The drive and directory are saved first, because every search below changes them.
  const int savedDrive = plat::GetCurrentDrive();
  char savedDir[kPathSize];
  const bool haveSavedDir = plat::GetCurrentDir(savedDir, sizeof savedDir);
  // The previous version's file is tried only when the current one's projects setting led nowhere.
  bool found = FindBesideProjects(kCurrentIni, fileName, foundPath) ||
               FindBesideProjects(kPreviousIni, fileName, foundPath);
  if (haveSavedDir) plat::ChangeDirectory(savedDir);

  for (char letter = 'A'; !found && letter <= 'Z'; ++letter) {
    // Drive numbers count from 1, so 'C' is 3; drives that are not fixed or cannot be made current
    // are skipped.
    if (!IsFixedDrive(letter) || plat::SetCurrentDrive(letter - 'A' + 1) != 0) continue;
    char driveDir[kPathSize];
    // Each drive keeps its own current directory, which is put back after the candidates are
    // tried.
    const bool haveDriveDir = plat::GetCurrentDir(driveDir, sizeof driveDir);
    for (const char* candidate : kDefaultDirectories) {
      if (found) break;
      // The default directories are rooted, so they are taken on the drive just made current; a
      // walk starts only where the change succeeded.
      if (plat::ChangeDirectory(candidate) == 0) found = FindFileInTree(fileName, foundPath, nullptr) != 0;
    }
    if (haveDriveDir) plat::ChangeDirectory(driveDir);
  }
  plat::SetCurrentDrive(savedDrive);
  return found ? 1 : 0;
}

int FindOnFixedDrives(const char* fileName, char* foundPath) {
  const int savedDrive = plat::GetCurrentDrive();
  bool found = false;
  for (char letter = 'A'; !found && letter <= 'Z'; ++letter) {
    if (!IsFixedDrive(letter) || plat::SetCurrentDrive(letter - 'A' + 1) != 0) continue;
    char driveDir[kPathSize];
    const bool haveDriveDir = plat::GetCurrentDir(driveDir, sizeof driveDir);
    // The walk covers the whole drive from its root; the first drive in letter order with a match
    // wins.
    if (plat::ChangeDirectory("\\") == 0) found = FindFileInTree(fileName, foundPath, nullptr) != 0;
    if (haveDriveDir) plat::ChangeDirectory(driveDir);
  }
  plat::SetCurrentDrive(savedDrive);
  return found ? 1 : 0;
}

int CutPathAtBin(char* path) {
  char upper[kPathSize];
  // The search runs on an upper-cased copy, and the match's offset cuts the original:
  // "C:\Quorvex4\bin\Pelmo40.DLL" becomes "C:\Quorvex4\".
  std::strncpy(upper, path, sizeof upper - 1);
  upper[sizeof upper - 1] = '\0';
  plat::UpperCaseInPlace(upper);
  const char* bin = std::strstr(upper, "BIN");
  if (bin == nullptr) return 0;
  path[bin - upper] = '\0';
  return 1;
}

int LocateQuorvex(char* buffer) {
  char keys[1000];
  if (!ReadAppletKeys(keys, sizeof keys)) return 0;
  char value[100];
  // keys here names only the list's first key, the text before its first zero.
  plat::GetProfileValue(kAppletsSection, keys, kMissingValue, value, sizeof value, kCurrentIni);
  if (IsMissing(value)) return 0;
  // The first program's entry must read "number,NAME.EXE"; nothing else of it is used.
  plat::UpperCaseInPlace(value);
  const char* exe = std::strstr(value, ".EXE");
  // A comma must come before ".EXE": "3,QV.EXE" passes, "QV.EXE" gives 0.
  if (exe == nullptr || std::memchr(value, ',', static_cast<size_t>(exe - value)) == nullptr) return 0;
  // Every fixed drive is walked only when the known places fail.
  if (!FindInKnownPlaces(kMarkerFile, buffer) && !FindOnFixedDrives(kMarkerFile, buffer)) return 0;
  return CutPathAtBin(buffer);
}

int IsQuorvexInstalledIn(const char* directory) {
  char keys[1000];
  if (!ReadAppletKeys(keys, sizeof keys)) return 0;
  char path[kPathSize];
  if (std::strlen(directory) >= kPathSize) return 0;
  std::strcpy(path, directory);
  plat::UpperCaseInPlace(path);
  // An upper-cased drive letter becomes its number: "d:\app" selects drive 4 before the directory
  // is remembered.
  if (path[0] != '\0' && path[1] == ':' && plat::SetCurrentDrive(path[0] - 'A' + 1) != 0) return 0;
  char remembered[kPathSize];
  if (!plat::GetCurrentDir(remembered, sizeof remembered)) return 0;
  // path is joined in place, for example "D:\APP\BIN"; an over-long path or a missing BIN gives 0.
  if (!JoinPath(path, sizeof path, path, "BIN") || plat::ChangeDirectory(path) != 0) {
    return 0;
  }
  char scratch[kPathSize];
  bool found = FindFileInTree(kMarkerFile, scratch, nullptr) != 0;
  // Then every program the product INI file lists, by the file name after the comma.
  for (const char* key = keys; !found && *key != '\0'; key = NextKey(key)) {
    char value[100];
    plat::GetProfileValue(kAppletsSection, key, kMissingValue, value, sizeof value, kCurrentIni);
    if (IsMissing(value)) continue;
    plat::UpperCaseInPlace(value);
    char* exe = std::strstr(value, ".EXE");
    if (exe == nullptr) continue;
    // Ending the value after ".EXE" and walking back to the comma leaves the file name:
    // "12,TOOLS.EXE X" yields "TOOLS.EXE".
    exe[4] = '\0';
    char* comma = exe;
    while (comma > value && *comma != ',') --comma;
    if (*comma != ',') continue;
    found = FindFileInTree(comma + 1, scratch, nullptr) != 0;
  }
  // Every way out after entering BIN passes here, so the remembered directory is always restored.
  plat::ChangeDirectory(remembered);
  return found ? 1 : 0;
}
