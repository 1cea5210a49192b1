// InstQVP's exports: each refuses a null pointer it would read or write (a script's mistake) with
// its silent result, forwards its arguments to its body unchanged inside the one guard, and
// returns the body's result.
#include "setupext/exports.h"

#include "common/locator.h"
#include "common/running_check.h"
#include "common/settings_migration.h"
#include "platform/modules.h"
#include "setupext/installation_check.h"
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

namespace {

// Whether the last DoUpdate or DoRestoreInfo left a change undone: their results are 0 whatever
// happens, as the script expects, and our engines ask here instead.
bool g_lastStepIncomplete = false;

}  // namespace

QVP_EXPORT int QVP_CALL DoUpdate(const char* directory) {
  g_lastStepIncomplete = true;
  if (directory == nullptr) return 0;
  // Anything thrown inside leaves the step incomplete: the guard's 0 means "not done" here.
  g_lastStepIncomplete = RunGuarded([=] { return UpdateSettings(directory) ? 1 : 0; }) == 0;
  return 0;
}

// path is not used, so a null one is no mistake.
QVP_EXPORT int QVP_CALL DoRestoreInfo(const char* path, const char* installDir, int registerSamples) {
  g_lastStepIncomplete = true;
  if (installDir == nullptr) return 0;
  g_lastStepIncomplete =
      RunGuarded([=] { return RestoreInstallation(path, installDir, registerSamples) ? 1 : 0; }) == 0;
  return 0;
}

QVP_EXPORT int QVP_CALL ExamineQuorvexDirectory(const char* directory) {
  if (directory == nullptr) return 0;
  // The guard's 0 is "could not look", never "nothing there".
  const int state = RunGuarded([=] { return static_cast<int>(ExamineInstallation(directory)) + 1; });
  return state == 0 ? static_cast<int>(InstallationState::kUnreadable) : state - 1;
}

QVP_EXPORT int QVP_CALL LastStepIncomplete() { return g_lastStepIncomplete ? 1 : 0; }
