// Windows' error numbers, which both back ends give: the Linux one emulates them.
#include "platform/profile.h"

namespace plat {

bool IsUnreadableFileError(unsigned long error) {
  switch (error) {
    case 5:     // ERROR_ACCESS_DENIED
    case 21:    // ERROR_NOT_READY
    case 23:    // ERROR_CRC
    case 30:    // ERROR_READ_FAULT
    case 32:    // ERROR_SHARING_VIOLATION
    case 33:    // ERROR_LOCK_VIOLATION
    case 1117:  // ERROR_IO_DEVICE
      return true;
    default:
      return false;
  }
}

}  // namespace plat
