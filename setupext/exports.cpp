// InstQVP's exports: each refuses a null pointer it would read or write (a script's mistake) with
// its silent result, forwards its arguments to its body unchanged inside the one guard, and
// returns the body's result.
#include "setupext/exports.h"

#include "common/locator.h"
#include "common/running_check.h"
#include "common/settings_migration.h"
#include "platform/modules.h"
#include "setupext/post_install.h"
#include "setupext/export_guard.h"
#include "setupext/string_table.h"

QVP_EXPORT int QVP_CALL FindQuorvex(char* buffer) {
  if (buffer == nullptr) return 0;
  return RunGuarded([=] { return LocateQuorvex(buffer); });
}

QVP_EXPORT int QVP_CALL IsQuorvexInDirectory(const char* directory) {
  if (directory == nullptr) return 0;
  return RunGuarded([=] { return IsQuorvexInstalledIn(directory); });
}

QVP_EXPORT int QVP_CALL IsQuorvexRunning() {
  return RunGuarded([] { return IsQuorvexLoaded(); });
}

QVP_EXPORT int QVP_CALL GetString(int id, char* buffer) {
  if (buffer == nullptr) return 0;
  // String numbers are 16 bits wide; Windows reads only the low 16 of the argument.
  const unsigned number = static_cast<unsigned>(id) & 0xFFFFu;
  return RunGuarded([=] { return plat::LoadOwnString(kLibraryStrings, number, buffer, 256); });
}

QVP_EXPORT int QVP_CALL DoUpdate(const char* directory) {
  if (directory == nullptr) return 0;
  RunGuarded([=] {
    UpdateSettings(directory);
    return 0;
  });
  return 0;
}

// path is not used, so a null one is no mistake.
QVP_EXPORT int QVP_CALL DoRestoreInfo(const char* path, const char* installDir, int registerSamples) {
  if (installDir == nullptr) return 0;
  RunGuarded([=] {
    RestoreInstallation(path, installDir, registerSamples);
    return 0;
  });
  return 0;
}
