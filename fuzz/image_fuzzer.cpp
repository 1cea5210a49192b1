// Fuzzes the image reader and the manifest walk: the input is an executable file's bytes, given
// to the reader as the mapped view of a file of exactly that size (so that the sanitizer sees any
// read past it). The manifest found, and the input itself taken as a manifest list, are walked
// both ways; every path counted must lie inside the installation directory.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/files.h"
#include "setupext/image_reader.h"
#include "fuzz/manifest_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// The input itself: libFuzzer's copy is exactly its size, so a read past it is caught.
const unsigned char* g_file = nullptr;
std::size_t g_fileSize = 0;

bool MapInput(const char*, plat::FileView* view) {
  if (g_fileSize == 0) {
    *view = {nullptr, 0, nullptr};
    return false;
  }
  *view = {g_file, g_fileSize, nullptr};
  return true;
}

void UnmapInput(plat::FileView* view) { *view = {nullptr, 0, nullptr}; }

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
    plat::FileCalls c = plat::PlatformFileCalls();
    c.map_whole_file = MapInput;
    c.unmap = UnmapInput;
    return c;
  }();
  plat::OverrideFileCalls(&calls);
  g_file = data;
  g_fileSize = size;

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
