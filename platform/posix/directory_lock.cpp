// The lock is flock on the directory itself: the kernel drops it with the last descriptor,
// which the process's end closes, and the descriptor is not passed on to a child program.
#include "platform/directory_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

#include "platform/posix/machine.h"

namespace plat {

DirectoryLock::DirectoryLock(const char* directory) {
  std::string host;
  if (!posix::HostPath(directory, &host)) return;
  const int fd = open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    m_handle = fd;
    m_state = State::kHeld;
    return;
  }
  if (errno == EWOULDBLOCK) m_state = State::kHeldElsewhere;
  close(fd);
}

DirectoryLock::~DirectoryLock() {
  if (m_handle >= 0) close(static_cast<int>(m_handle));
}

}  // namespace plat
