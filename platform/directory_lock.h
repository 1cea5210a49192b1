// One process at a time in a directory: a lock on the directory itself, which the system
// releases when the process ends, however it ends. Every name of one directory (a link, other
// letter case) meets the same lock. Children the process starts do not inherit it.
#pragma once

#include <cstdint>

namespace plat {

class DirectoryLock {
 public:
  enum class State {
    kHeld,           // this object holds the lock until it is destroyed
    kHeldElsewhere,  // another process (or another lock of this one) holds it
    kUnavailable,    // the directory cannot be locked (missing, or no locks where it lies)
  };

  explicit DirectoryLock(const char* directory);
  ~DirectoryLock();
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

  State state() const { return m_state; }

 private:
  State m_state = State::kUnavailable;
  std::intptr_t m_handle = -1;  // the back end's own: a descriptor or a handle
};

}  // namespace plat
