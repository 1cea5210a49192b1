// Fuzzes the image reader and the manifest walk: the input is an executable file's bytes, read
// by the reader from a file of exactly that size, which another process may cut short while it
// is read: four bytes of the input say after how many reads, and to what length. The manifest
// found, and the input itself taken as a manifest list, are walked both ways; every path counted
// must lie inside the installation directory.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "setupext/image_reader.h"
#include "fuzz/manifest_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// The input itself: libFuzzer's copy is exactly its size, so a read past it is caught.
const unsigned char* g_file = nullptr;
std::size_t g_fileSize = 0;
std::size_t g_readsBeforeCut = 0;  // reads before the file is cut short; then it holds g_cutTo bytes
std::size_t g_cutTo = 0;
std::size_t g_reads = 0;
constexpr int kInputHandle = 1000;

int OpenInput(const char*, plat::OpenMode, int*) {
  g_reads = 0;
  return kInputHandle;
}

long long InputLength(int) { return static_cast<long long>(g_fileSize); }

int ReadInputAt(int handle, unsigned long long offset, void* buffer, unsigned count, int* error) {
  if (handle != kInputHandle) {
    *error = plat::kErrInvalid;
    return -1;
  }
  const std::size_t length = g_reads++ < g_readsBeforeCut ? g_fileSize : g_cutTo;
  if (offset >= length) return 0;
  const std::size_t n = static_cast<std::size_t>(length - offset) < count ? static_cast<std::size_t>(length - offset)
                                                                            : count;
  std::memcpy(buffer, g_file + offset, n);
  return static_cast<int>(n);
}

void CloseInput(int) {}

void Walk(const unsigned char* list, std::size_t size) {
  std::string why;
  if (!WalkKeepsItsPromises(list, size, &why)) {
    std::fprintf(stderr, "%s\n", why.c_str());
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static plat::FileCalls calls = [] {
    plat::FileCalls c = plat::SystemFileCalls();
    c.open = OpenInput;
    c.length = InputLength;
    c.read_at = ReadInputAt;
    c.close = CloseInput;
    return c;
  }();
  plat::OverrideFileCalls(&calls);
  g_file = data;
  g_fileSize = size;
  g_readsBeforeCut = size;  // never, unless the input says otherwise
  if (size >= 16) {
    const unsigned char* cut = data + size - 16;
    if (cut[0] & 0x80) {
      g_readsBeforeCut = cut[0] & 0x1F;
      g_cutTo = (cut[1] | (cut[2] << 8) | (static_cast<std::size_t>(cut[3]) << 16)) % (size + 1);
    }
  }

  const std::vector<unsigned char> manifest = ReadManifestResource("C:\\QUORVEX4\\BIN\\FUZZ.EXE");
  if (manifest.size() > size) __builtin_trap();
  Walk(manifest.data(), manifest.size());

  // Other identifiers, from the input's last bytes, reach other parts of the tree.
  if (size >= 12) {
    uint32_t ids[3];
    std::memcpy(ids, data + size - 12, sizeof ids);
    CImageResources image("C:\\QUORVEX4\\BIN\\FUZZ.EXE");
    ResourceDataEntry entry = {0, 0};
    if (image.FindResourceEntry(ids[0], ids[1], ids[2], &entry)) {
      if (entry.size > size) __builtin_trap();
      std::vector<unsigned char> bytes(entry.size + 1);
      image.CopyResource(&entry, bytes.data());
    }
  }
  Walk(data, size);
  return 0;
}
