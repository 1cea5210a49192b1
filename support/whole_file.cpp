#include "support/whole_file.h"

#include "platform/files.h"

namespace support {

File::File(const std::string& path, plat::OpenMode mode) {
  m_handle = plat::SystemFileCalls().open(path.c_str(), mode, &m_error);
  if (m_handle >= 0) m_error = 0;
}

File::~File() {
  if (m_handle >= 0) plat::SystemFileCalls().close(m_handle);
}

bool File::ReadAll(std::string* bytes, std::size_t most) {
  bytes->clear();
  if (m_handle < 0) return false;
  char buffer[65536];
  int error = 0;
  for (;;) {
    const int n = plat::SystemFileCalls().read(m_handle, buffer, sizeof buffer, &error);
    if (n < 0) return false;
    if (n == 0) return true;
    if (bytes->size() + static_cast<std::size_t>(n) > most) return false;
    bytes->append(buffer, static_cast<std::size_t>(n));
  }
}

bool File::WriteAll(const std::string& bytes) {
  if (m_handle < 0) return false;
  std::size_t done = 0;
  int error = 0;
  while (done < bytes.size()) {
    const std::size_t left = bytes.size() - done;
    const unsigned chunk = left > (1u << 30) ? (1u << 30) : static_cast<unsigned>(left);
    const int n = plat::SystemFileCalls().write(m_handle, bytes.data() + done, chunk, &error);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::optional<std::string> ReadWholeFile(const std::string& path, std::size_t most) {
  File file(path, plat::OpenMode::kReadBinary);
  std::string bytes;
  if (!file.ReadAll(&bytes, most)) return std::nullopt;
  return bytes;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  File created(path, plat::OpenMode::kCreateNewBinary);
  if (created.OpenError() == plat::kErrExists) {
    File replaced(path, plat::OpenMode::kTruncateBinary);
    return replaced.WriteAll(bytes);
  }
  return created.WriteAll(bytes);
}

}  // namespace support
