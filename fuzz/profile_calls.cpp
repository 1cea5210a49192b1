#include "fuzz/profile_calls.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/key_list.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "support/whole_file.h"

namespace {

const char kUnwritten = '\xCC';

// The file of one run: a bare name, and the same by its full path.
struct Names {
  std::string bare;
  std::string full;
};

struct Reader {
  const uint8_t* data;
  std::size_t size;
  std::size_t at = 0;

  bool Done() const { return at >= size; }
  unsigned Byte() { return at < size ? data[at++] : 0; }
  unsigned Word() {
    const unsigned low = Byte();
    return low | (Byte() << 8);
  }
  std::string Text() {
    const std::size_t length = Byte();
    const std::size_t take = length < size - at ? length : size - at;
    std::string text(reinterpret_cast<const char*>(data + at), take);
    at += take;
    return text;
  }
};

void PlaceFile(const std::string& full, const uint8_t* bytes, std::size_t length, bool present) {
  plat::SetReadOnly(full.c_str(), false);
  plat::DeleteFileAt(full.c_str());
  if (present) support::WriteWholeFile(full, std::string(reinterpret_cast<const char*>(bytes), length));
}

bool Read(const char* section, const char* key, const char* defaultValue, unsigned size, const char* file) {
  std::vector<char> buffer(size, kUnwritten);
  char none = kUnwritten;
  char* data = size > 0 ? buffer.data() : &none;
  const unsigned long result = plat::GetProfileValue(section, key, defaultValue, data, size, file);
  if (size == 0) return result == 0 && none == kUnwritten;
  return result < size && data[result] == '\0';
}

// A read of the file and of its twin (inside its batch, while one is open) give the same.
bool SameRead(const char* section, const char* key, const char* defaultValue, unsigned size, const char* file,
              const char* twin) {
  std::vector<char> one(size + 1, kUnwritten);
  std::vector<char> other(size + 1, kUnwritten);
  const unsigned long a = plat::GetProfileValue(section, key, defaultValue, one.data(), size, file);
  const unsigned long b = plat::GetProfileValue(section, key, defaultValue, other.data(), size, twin);
  return a == b && one == other;
}

// A section has keys when its list does not depend on the default.
bool HasKeys(const char* section, const char* file) {
  char first[8];
  char second[8];
  plat::GetProfileValue(section, nullptr, "\x01", first, sizeof first, file);
  plat::GetProfileValue(section, nullptr, "\x02", second, sizeof second, file);
  return std::strcmp(first, second) == 0;
}

bool ReadKeys(const char* section, const char* defaultValue, unsigned size, const char* file) {
  std::vector<char> buffer(size, kUnwritten);
  char none = kUnwritten;
  const unsigned long end = ReadKeyList(section, defaultValue, size > 0 ? buffer.data() : &none, size, file);
  if (size == 0) return end == 0 && none == kUnwritten;
  // The walk a caller makes ends inside the buffer, at the list's end or before it (a key with an
  // empty name, which Windows lists too, ends a walk early).
  const char* const first = buffer.data();
  const char* const limit = first + size;
  const char* key = first;
  std::vector<std::string> names;
  while (key < limit && *key != '\0') {
    const char* zero = static_cast<const char*>(std::memchr(key, '\0', static_cast<std::size_t>(limit - key)));
    if (zero == nullptr) return false;
    names.emplace_back(key, zero);
    key = zero + 1;
  }
  if (key >= limit || static_cast<unsigned long>(key - first) > end || end >= size || first[end] != '\0') {
    return false;
  }
  // Every name is a key, unless the section has none and the list is the default (as the
  // platform gives it back: with its quotes removed, for one).
  if (!HasKeys(section, file)) return true;
  for (const std::string& name : names) {
    if (!KeyExists(section, name.c_str(), file)) return false;
  }
  return true;
}

}  // namespace

// A twin of the file takes every write too, inside a batch that stays open while writes follow
// one another: when it ends, the twin must hold the bytes that the writes one by one left.
struct Twin {
  std::string bare;
  std::string full;
  std::unique_ptr<plat::ProfileWriteBatch> batch;

  bool Close(const std::string& single) {
    if (!batch) return true;
    batch.reset();
    const auto bytes = [](const std::string& path) { return support::ReadWholeFile(path).value_or("<no file>"); };
    return bytes(single) == bytes(full);
  }
};

bool RunProfileCalls(const uint8_t* data, std::size_t size, const char* fileName) {
  const Names names{fileName, std::string("C:\\windows\\") + fileName};
  Twin twin{std::string("TWIN") + fileName, std::string("C:\\windows\\TWIN") + fileName, nullptr};
  Reader in{data, size};
  const unsigned fileLength = in.Word();
  const bool present = fileLength != 0xFFFF;
  const std::size_t rest = in.size > in.at ? in.size - in.at : 0;
  const std::size_t length = present ? (fileLength < rest ? fileLength : rest) : 0;
  PlaceFile(names.full, data + in.at, length, present);
  PlaceFile(twin.full, data + in.at, length, present);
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
    bool kept = true;
    // Bit 5 on a read ends the twin's batch first; otherwise reads go on inside it.
    if ((op & 3) != 1 && (op & 0x20) != 0 && !twin.Close(names.full)) return false;
    switch (op & 3) {
      case 0:
        kept = Read(s, k, t, bufferSize, names.bare.c_str()) &&
               SameRead(s, k, t, bufferSize, names.bare.c_str(), twin.bare.c_str());
        break;
      case 1: {
        if (!twin.batch) twin.batch.reset(new plat::ProfileWriteBatch(twin.bare.c_str()));
        plat::ClearLastError();
        const bool single = plat::WriteProfileValue(s, k, t, names.bare.c_str());
        const unsigned long singleError = plat::LastError();
        plat::ClearLastError();
        const bool batched = plat::WriteProfileValue(s, k, t, twin.bare.c_str());
        // The error is part of a failed write's result; a successful one leaves whatever.
        kept = single == batched && (single || singleError == plat::LastError());
        break;
      }
      case 2: kept = ReadKeys(section.c_str(), t, bufferSize, names.bare.c_str()); break;
      default: kept = Read(s, k, t, bufferSize, names.full.c_str()); break;
    }
    if (!kept) return false;
  }
  return twin.Close(names.full);
}
