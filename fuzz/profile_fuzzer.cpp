// Fuzzes the Linux layer's private-profile functions: arbitrary file bytes, then arbitrary calls
// (sections, keys, defaults and values, null or not; buffer sizes from 0 up; writes and
// deletions), each checked against what every caller relies on: a result inside the buffer,
// ended by a zero, and not one byte written past the size given.
//
// Input: u16 file length (0xFFFF: no file), the file's bytes, then calls until the input ends:
//   u8 operation: bits 0-1 kind (0 read, 1 write, 2 key list for walking, 3 read from a path
//                 beside the Windows directory); bit 2 null section; bit 3 null key; bit 4 null
//                 default or value
//   u16 buffer size (reads only), then section, key and default/value: u8 length and bytes.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/key_list.h"
#include "platform/posix/machine.h"
#include "platform/profile.h"

namespace {

const char kFileName[] = "FUZZ.INI";
const char kFullName[] = "C:\\windows\\FUZZ.INI";

struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;

  bool Done() const { return at >= size; }
  unsigned Byte() { return at < size ? data[at++] : 0; }
  unsigned Word() {
    const unsigned low = Byte();
    return low | (Byte() << 8);
  }
  std::string Text() {
    const size_t length = Byte();
    const size_t take = length < size - at ? length : size - at;
    std::string text(reinterpret_cast<const char*>(data + at), take);
    at += take;
    return text;
  }
};

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// Sets the file on the machine to exactly these bytes, or removes it.
void PlaceFile(const std::string& host, const uint8_t* bytes, size_t length, bool present) {
  unlink(host.c_str());
  if (!present) return;
  const int fd = open(host.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  for (size_t done = 0; done < length;) {
    const ssize_t n = write(fd, bytes + done, length - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  close(fd);
}

void Read(const char* section, const char* key, const char* defaultValue, unsigned size, const char* file) {
  // Exactly size bytes, so that the sanitizer sees any byte written past them.
  std::vector<char> buffer(size);
  char* data = size > 0 ? buffer.data() : nullptr;
  char empty;
  const unsigned long result =
      plat::GetProfileValue(section, key, defaultValue, size > 0 ? data : &empty, size, file);
  if (size == 0) {
    Check(result == 0);
    return;
  }
  Check(result < size);
  Check(data[result] == '\0');
}

void ReadKeys(const char* section, const char* defaultValue, unsigned size) {
  std::vector<char> buffer(size);
  char empty;
  ReadKeyList(section, defaultValue, size > 0 ? buffer.data() : &empty, size, kFileName);
  if (size == 0) return;
  // The walk a caller makes must end inside the buffer.
  const char* end = buffer.data() + size;
  const char* key = buffer.data();
  while (key < end && *key != '\0') {
    key = static_cast<const char*>(std::memchr(key, '\0', static_cast<size_t>(end - key)));
    Check(key != nullptr);
    ++key;
  }
  Check(key < end);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A machine of its own, unless the runner gave one.
  if (getenv("QVP_PREFIX") == nullptr) {
    static char dir[] = "/tmp/qvp-fuzz-XXXXXX";
    if (mkdtemp(dir) != nullptr) setenv("QVP_PREFIX", dir, 1);
  }
  plat::posix::PrefixDir();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string host = [] {
    std::string path;
    plat::posix::HostPath(kFullName, &path);
    return path;
  }();
  Reader in{data, size};
  const unsigned fileLength = in.Word();
  const bool present = fileLength != 0xFFFF;
  const size_t length = present ? (fileLength < in.size - in.at ? fileLength : in.size - in.at) : 0;
  PlaceFile(host, data + in.at, length, present);
  in.at += length;

  for (int calls = 0; !in.Done() && calls < 64; ++calls) {
    const unsigned op = in.Byte();
    const unsigned bufferSize = (op & 3) == 1 ? 0 : in.Word() % 4096;
    const std::string section = in.Text();
    const std::string key = in.Text();
    const std::string text = in.Text();
    const char* s = (op & 4) ? nullptr : section.c_str();
    const char* k = (op & 8) ? nullptr : key.c_str();
    const char* t = (op & 16) ? nullptr : text.c_str();
    switch (op & 3) {
      case 0: Read(s, k, t, bufferSize, kFileName); break;
      case 1: plat::WriteProfileValue(s, k, t, kFileName); break;
      case 2: ReadKeys(section.c_str(), t, bufferSize); break;
      default: Read(s, k, t, bufferSize, kFullName); break;
    }
  }
  return 0;
}
