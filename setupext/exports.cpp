// InstQVP's exports: each checks nothing the installer script does not promise, forwards its
// arguments to its body unchanged and returns the body's result. Nothing is thrown out.
#include "common/locator.h"
#include "common/running_check.h"
#include "platform/library_export.h"
#include "platform/modules.h"
#include "setupext/bodies.h"

QVP_EXPORT int QVP_CALL FindQuorvex(char* buffer) { return LocateQuorvex(buffer); }

QVP_EXPORT int QVP_CALL IsQuorvexInDirectory(const char* directory) {
  return IsQuorvexInstalledIn(directory);
}

QVP_EXPORT int QVP_CALL IsQuorvexRunning() { return IsQuorvexLoaded(); }

QVP_EXPORT int QVP_CALL GetString(int id, char* buffer) {
  return plat::LoadOwnString(static_cast<unsigned>(id), buffer, 256);
}

QVP_EXPORT int QVP_CALL DoUpdate(const char* directory) {
  UpdateSettings(directory);
  return 0;
}

QVP_EXPORT int QVP_CALL DoRestoreInfo(const char* path, const char* installDir, int registerSamples) {
  RestoreInstallation(path, installDir, registerSamples);
  return 0;
}
