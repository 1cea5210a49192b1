/*
 * Tells whether the host speaks UTF-8: a value set through ChooseUtf8 wins, otherwise the answer
 * comes from the locale.
 */
#include "platform/posix/ansi.h"

#include <langinfo.h>
#include <locale.h>

#include <cstring>

namespace plat {
namespace posix {

namespace {
int g_chosenUtf8 = -1;
}

void ChooseUtf8(int choice) { g_chosenUtf8 = choice; }

bool HostSpeaksUtf8() {
  if (g_chosenUtf8 >= 0) return g_chosenUtf8 != 0;
  // The locale is looked up once and kept; if it fails to load, the answer is not UTF-8.
  static const bool utf8 = [] {
    locale_t host = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (host == static_cast<locale_t>(0)) return false;
    const bool is = std::strcmp(nl_langinfo_l(CODESET, host), "UTF-8") == 0;
    freelocale(host);
    return is;
  }();
  return utf8;
}

}  // namespace posix
}  // namespace plat
