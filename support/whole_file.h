// Files as tools and tests handle them: whole, through the platform's own file calls, so that a
// fault a test injects into the code under test never reaches its fixtures. Never linked into a
// deliverable.
#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>

#include "platform/files.h"

namespace support {

// One open file of the platform's own calls, closed when it goes out of scope.
class File {
 public:
  File(const std::string& path, plat::OpenMode mode);
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  bool IsOpen() const { return m_handle >= 0; }
  int Handle() const { return m_handle; }
  // The error number of the open, 0 when it succeeded.
  int OpenError() const { return m_error; }
  // Reads to the end, at most `most` bytes; false on a read error or when there is more.
  bool ReadAll(std::string* bytes, std::size_t most);
  bool WriteAll(const std::string& bytes);

 private:
  int m_handle = -1;
  int m_error = 0;
};

// The whole file at path (a Windows path); nothing when it cannot be read or holds more than
// `most` bytes.
std::optional<std::string> ReadWholeFile(const std::string& path,
                                         std::size_t most = std::numeric_limits<std::size_t>::max());

// Creates or replaces the file at path with exactly these bytes.
bool WriteWholeFile(const std::string& path, const std::string& bytes);

}  // namespace support
