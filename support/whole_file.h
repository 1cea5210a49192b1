// Files as tools and tests handle them: whole, through the platform's own file calls by default,
// so that a fault a test injects into the code under test never reaches its fixtures; our
// installer engines (the Linux engine, QvCab), code under test themselves, pass the table in
// effect. Never linked into SetupQVP, InstQVP or Pickey.
#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>

#include "platform/files.h"

namespace support {

// One open file, closed when it goes out of scope.
class File {
 public:
  File(const std::string& path, plat::OpenMode mode, const plat::FileCalls& calls = plat::SystemFileCalls());
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  bool IsOpen() const { return m_handle >= 0; }
  // The error number of the last call that failed (the open's, when it did), else 0.
  int Error() const { return m_error; }
  // The file's length, or -1 when it cannot be told.
  long long Length() const { return IsOpen() ? m_calls.length(m_handle) : -1; }
  // Exactly count bytes, or false (an error, or the end came first).
  bool ReadExactly(void* buffer, unsigned count);
  // Reads to the end, at most `most` bytes; false on a read error or when there is more.
  bool ReadAll(std::string* bytes, std::size_t most);
  bool WriteAll(const void* bytes, std::size_t count);
  bool WriteAll(const std::string& bytes) { return WriteAll(bytes.data(), bytes.size()); }
  // Through to the disk (fsync, FlushFileBuffers).
  bool Flush();

 private:
  const plat::FileCalls& m_calls;
  int m_handle = -1;
  int m_error = 0;
};

// The whole file at path (a Windows path); nothing when it cannot be read or holds more than
// `most` bytes.
std::optional<std::string> ReadWholeFile(const std::string& path,
                                         std::size_t most = std::numeric_limits<std::size_t>::max(),
                                         const plat::FileCalls& calls = plat::SystemFileCalls());

// Creates or replaces the file at path with exactly these bytes.
bool WriteWholeFile(const std::string& path, const std::string& bytes);

// The same, for a file that must never be half-written nor written through another name: the
// bytes go to a name of their own beside it (path + ".NEW", one an earlier call left deleted
// first), flushed, which then takes path's name in one step. Whatever path was (a link, one of
// several names of a user's file) loses that name only; a process killed half-way leaves the old
// file or the new one. False, and path as it was, when it could not be done.
bool ReplaceWholeFile(const std::string& path, const std::string& bytes,
                      const plat::FileCalls& calls = plat::SystemFileCalls());

}  // namespace support
