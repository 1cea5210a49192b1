#include "common/settings_migration.h"

#include "common/file_utils.h"
#include "common/key_list.h"
#include "common/product_ini.h"
#include "platform/ascii.h"
#include "platform/profile.h"
#include "platform/ui.h"

const char* const kVersionIniFiles[4] = {kOldestIni, kOlderIni, kPreviousIni, kCurrentIni};

namespace {

constexpr unsigned kTargetPathSize = 152;  // at most 151 characters
constexpr unsigned kValueSize = 150;       // values cut to 149 characters
constexpr int kCurrentVersion = 3;
constexpr int kStart = -1;  // the start index, decided by the version-4 file

// The one key-list buffer of the library: calls of DoUpdate never overlap.
char g_keyList[kKeyListSize];

struct CarryStep {
  const char* section;
  int first;
  int last;
};

// The sections carried, in order, with the range of versions searched, newest first.
const CarryStep kSteps[] = {
    {kPathsSection, kStart, 3},     {"Recent File List", kStart, 3}, {kProjectsSection, kStart, 3},
    {"MODULES", kStart, 3},         {kAppletsSection, kStart, 3},    {"UTILITIES", kStart, 3},
    {"ENGLISH", kStart, 3},         {"Comm Server", 3, 2},           {"lnkport.dll", 3, 0},
    {"lnknet.dll", 3, 0},           {"Fonts", kStart, 0},            {"PROGRAM COLORS", kStart, 0},
    {"SETUP", kStart, 0},           {"Program Print", kStart, 0},    {"Data Sets", kStart, 0},
    {"ProjectInfoUser", kStart, 0}, {"QVP Setup", kStart, 0},        {"COMMON", kStart, 2},
    {"QVData", kStart, 2},
};

// The version-4 file is a full source when someone other than the installer of version 3
// ("Vovaviv") installed it.
int StartIndex() {
  char installedBy[kValueSize];
  plat::GetProfileValue("Install", "InstalledBy", "", installedBy, sizeof installedBy, kCurrentIni);
  return installedBy[0] != '\0' && !plat::EqualIgnoringCase(installedBy, "Vovaviv") ? kCurrentVersion
                                                                                     : kCurrentVersion - 1;
}

}  // namespace

int CarryIniSection(const char* targetPath, const char* section, char* keyList, const char* const* versionFiles,
                    int first, int last, const char* targetSection, bool* written) {
  const char* target = targetSection != nullptr ? targetSection : section;
  // A source that is there but could not be read is no source without the section: what it
  // holds is unknown, and the step is not complete.
  auto unread = [&] {
    const bool failed = plat::IsUnreadableFileError(plat::LastError());
    if (failed && written != nullptr) *written = false;
    return failed;
  };
  for (int version = first; version >= last; --version) {
    // A name the list cut short is dropped: it would create a key that never existed.
    plat::ClearLastError();
    ReadKeyList(section, "", keyList, kKeyListSize, versionFiles[version]);
    unread();
    if (keyList[0] == '\0') continue;
    // The section reaches the target whole or not at all: one batch, whose new file takes the
    // target's name in one step at its end (but Windows writes in place, key by key, a target
    // that is read-only, a link, or one whose copy cannot be made).
    plat::ProfileWriteBatch batch(targetPath);
    bool reached = true;
    for (const char* key = keyList; *key != '\0'; key = NextKey(key)) {
      char value[kValueSize];
      plat::ClearLastError();
      plat::GetProfileValue(section, key, "", value, sizeof value, versionFiles[version]);
      // A value that could not be read is not written as an empty one.
      if (unread()) continue;
      reached &= plat::WriteProfileValue(target, key, value, targetPath);
    }
    reached &= batch.End();
    if (!reached && written != nullptr) *written = false;
    return 1;
  }
  return 0;
}

bool UpdateSettings(const char* directory) {
  plat::WaitCursor wait;
  char target[kTargetPathSize];
  // Never cut into another path: a directory too long for the target is refused.
  if (!JoinPath(target, sizeof target, directory, kCurrentIni)) return false;
  const int start = StartIndex();
  bool written = true;
  for (const CarryStep& step : kSteps) {
    CarryIniSection(target, step.section, g_keyList, kVersionIniFiles, step.first == kStart ? start : step.first,
                    step.last, nullptr, &written);
  }
  // The old name of "QVData", when the version-4 file of the Windows directory has no "QVData".
  ReadKeyList("QVData", "", g_keyList, kKeyListSize, kCurrentIni);
  if (g_keyList[0] == '\0') CarryIniSection(target, "QVDDE", g_keyList, kVersionIniFiles, start, 0, "QVData", &written);
  return written;
}
