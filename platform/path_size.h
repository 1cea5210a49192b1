// Windows paths as the system keeps them: zero-terminated, in buffers of 260 bytes, so at most
// 259 characters.
#pragma once

namespace plat {

constexpr unsigned kPathSize = 260;

}  // namespace plat
