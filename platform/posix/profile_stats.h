// What the Linux profile store did, for tests that tell a kept parse from a file read again.
#pragma once

namespace plat {
namespace posix {

// How many times an INI file was read from the disk by this process.
unsigned long ProfileFilesRead();

}  // namespace posix
}  // namespace plat
