// The host terminal's character set. (Code page 1252 against Unicode, and UTF-8, are in
// platform/cp1252.h.)
#pragma once

namespace plat {
namespace posix {

// True when the host's locale gives text in UTF-8 (LC_ALL, LC_CTYPE, LANG), as a terminal
// that speaks it expects.
bool HostSpeaksUtf8();
// -1: as the locale says; 0 or 1: as a test chose.
void ChooseUtf8(int choice);

}  // namespace posix
}  // namespace plat
