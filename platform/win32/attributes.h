// Turning one file attribute bit on or off.
#pragma once

namespace plat {
namespace win32 {

bool SetAttributeBit(const char* path, unsigned long bit, bool on);

}  // namespace win32
}  // namespace plat
