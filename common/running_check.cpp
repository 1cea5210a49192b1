/*
 * Asks the platform about each module name in list order, stopping at the first one loaded.
 */
#include "common/running_check.h"

#include "platform/modules.h"

const char* const kQuorvexModules[7] = {
    "TARNEXT", "TARN250", "TARN251", "TARN300", "TARN350", "TARN400", "TARN42",
};

int IsQuorvexLoaded() {
  for (const char* name : kQuorvexModules) {
    if (plat::IsModuleLoaded(name)) return 1;
  }
  return 0;
}
