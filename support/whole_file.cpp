/*
 * Wraps one handle of a plat::FileCalls table in File. File's read and write loops carry on after
 * partial transfers and record the last error number. The whole-file helpers are built on it.
 * ReadWholeFile reads to the end under a size cap, and WriteWholeFile creates or truncates.
 * ReplaceWholeFile writes path + ".NEW", flushes it and renames it over path, removing the
 * temporary when a step fails. A File keeps a reference to its calls table, which must outlive it.
 */
#include "support/whole_file.h"

#include <memory>

namespace support {

File::File(const std::string& path, plat::OpenMode mode, const plat::FileCalls& calls) : m_calls(calls) {
  m_handle = m_calls.open(path.c_str(), mode, &m_error);
  // A failed open leaves its error number; a successful one clears m_error.
  if (m_handle >= 0) m_error = 0;
}

File::~File() {
  if (m_handle >= 0) m_calls.close(m_handle);
}

// Loops over short reads; a zero or negative result means failure, and the bytes read until then
// stay in the buffer.
bool File::ReadExactly(void* buffer, unsigned count) {
  if (m_handle < 0) return false;
  auto* at = static_cast<unsigned char*>(buffer);
  while (count > 0) {
    const int n = m_calls.read(m_handle, at, count, &m_error);
    if (n <= 0) return false;
    at += n;
    count -= static_cast<unsigned>(n);
  }
  return true;
}

// bytes is cleared first, so after a failure it holds only what was read until then.
bool File::ReadAll(std::string* bytes, std::size_t most) {
  bytes->clear();
  if (m_handle < 0) return false;
  char buffer[65536];
  for (;;) {
    const int n = m_calls.read(m_handle, buffer, sizeof buffer, &m_error);
    if (n < 0) return false;
    if (n == 0) return true;
    // Checked before appending, so a file of exactly `most` bytes succeeds and one more byte
    // fails.
    if (bytes->size() + static_cast<std::size_t>(n) > most) return false;
    bytes->append(buffer, static_cast<std::size_t>(n));
  }
}

bool File::WriteAll(const void* bytes, std::size_t count) {
  if (m_handle < 0) return false;
  const auto* at = static_cast<const unsigned char*>(bytes);
  while (count > 0) {
    // Each call takes at most 1u << 30 bytes so the count fits write's unsigned parameter; 3 GiB
    // needs at least three calls.
    const unsigned chunk = count > (1u << 30) ? (1u << 30) : static_cast<unsigned>(count);
    const int n = m_calls.write(m_handle, at, chunk, &m_error);
    if (n <= 0) return false;
    at += n;
    count -= static_cast<std::size_t>(n);
  }
  return true;
}

bool File::Flush() {
  if (m_handle < 0) return false;
  // The flush call returns an error number, not a count; 0 means success.
  m_error = m_calls.flush(m_handle);
  return m_error == 0;
}

std::optional<std::string> ReadWholeFile(const std::string& path, std::size_t most, const plat::FileCalls& calls) {
  File file(path, plat::OpenMode::kReadBinary, calls);
  std::string bytes;
  if (!file.ReadAll(&bytes, most)) return std::nullopt;
  return bytes;
}

// Uses the default calls table; when creation fails for any reason but an existing name, WriteAll
// on the unopened File returns false.
bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  File created(path, plat::OpenMode::kCreateNewBinary);
  if (created.Error() == plat::kErrExists) {
    File replaced(path, plat::OpenMode::kTruncateBinary);
    return replaced.WriteAll(bytes);
  }
  return created.WriteAll(bytes);
}

bool ReplaceWholeFile(const std::string& path, const std::string& bytes, const plat::FileCalls& calls) {
  const std::string temporary = path + ".NEW";
  {
    // A unique_ptr lets the File be replaced by a second attempt and closed at the end of the
    // block.
    auto file = std::make_unique<File>(temporary, plat::OpenMode::kCreateNewBinary, calls);
    // Made anew, never opened as it was: it could be another name of someone's file.
    if (!file->IsOpen() && file->Error() == plat::kErrExists && calls.remove(temporary.c_str())) {
      file = std::make_unique<File>(temporary, plat::OpenMode::kCreateNewBinary, calls);
    }
    if (!file->IsOpen()) return false;
    if (!file->WriteAll(bytes) || !file->Flush()) {
      // Closed before the removal, so the temporary is not removed while still open.
      file.reset();
      calls.remove(temporary.c_str());
      return false;
    }
  }
  // The temporary is closed by the end of the block above. When the rename fails it is removed and
  // path is left as it was.
  if (calls.rename(temporary.c_str(), path.c_str())) return true;
  calls.remove(temporary.c_str());
  return false;
}

}  // namespace support
