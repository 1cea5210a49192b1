/*
 * Reads a Windows PE executable's resources through the platform's file calls, chiefly to fetch
 * its manifest. CMappedImage opens the file, checks the MZ header, the PE signature and the 32- or
 * 64-bit optional header, and serves bounds-checked reads, caching one 4096-byte block for reads
 * that fit inside it. CImageResources finds the resource data directory and the section holding
 * it, then walks the type, name and language levels to a data entry whose bytes must lie inside
 * that section. ReadManifest joins these, reporting found, none or unreadable, and closes the
 * image. Apart from validity, a flag records failed reads and open errors other than a missing
 * file, so a missing or non-PE file is told apart from one that could not be read.
 */
#include "setupext/image_reader.h"

#include <cstring>
#include <new>

namespace {

// Read32 yields this value from the bytes at m_newHeader when they spell the signature.
constexpr std::uint32_t kPeSignature = 0x00004550;  // "PE\0\0"
constexpr std::uint16_t kOptionalMagic32 = 0x10B;
constexpr std::uint16_t kOptionalMagic64 = 0x20B;
// Index of the resource entry among the data directories; at 8 bytes each, it sits 16 bytes in.
constexpr std::uint32_t kResourceDirectory = 2;
constexpr std::uint32_t kSectionHeaderSize = 40;
// Set in a directory entry's target: the rest is a subdirectory offset; clear: a data entry
// offset.
constexpr std::uint32_t kSubdirectoryBit = 0x80000000u;

}  // namespace

// Delegates with handle -1 so the delegated constructor skips Open; a null name leaves an invalid
// image that is not flagged unreadable.
CMappedImage::CMappedImage(const char* fileName) : CMappedImage(-1, fileName) {
  if (fileName == nullptr) return;
  int error = 0;
  m_handle = plat::CurrentFileCalls().open(fileName, plat::OpenMode::kReadBinary, &error);
  if (m_handle < 0) {
    // A missing file is plain absence; any other open error marks the image unreadable.
    m_bUnreadable = error != plat::kErrNoEntry;
    return;
  }
  Open();
}

// Takes over an already open handle: Close, and so the destructor, closes it.
CMappedImage::CMappedImage(int handle, const char* fileName)
    : m_fileName(fileName != nullptr ? fileName : ""),
      m_handle(handle),
      m_length(0),
      m_signature(0),
      m_newHeader(0),
      m_bWide(false),
      m_bValid(false),
      m_bUnreadable(false),
      m_blockStart(0) {
  if (m_handle >= 0) Open();
}

void CMappedImage::Open() {
  // A negative length is a failed query, so the handle is dropped and the image flagged
  // unreadable.
  const long long length = plat::CurrentFileCalls().length(m_handle);
  if (length < 0) {
    m_bUnreadable = true;
    Close();
    return;
  }
  m_length = static_cast<std::uint64_t>(length);
  unsigned char dos[2];
  std::uint16_t magic = 0;
  // Example: e_lfanew 0x80 at offset 60 puts the signature at 0x80, the file header at 0x84 and
  // the optional magic at 0x98, all inside Holds(0x80, 26).
  if (!Read(0, dos, 2) || dos[0] != 'M' || dos[1] != 'Z' || !Holds(0, 64) || !Read32(60, &m_newHeader) ||
      // The signature, the file header (20 bytes) and the optional header's magic.
      !Holds(m_newHeader, 4 + 20 + 2) || !Read32(m_newHeader, &m_signature) ||
      m_signature != kPeSignature ||  // NE, LE, LX and anything else
      !Read16(std::uint64_t{m_newHeader} + 24, &magic) ||
      (magic != kOptionalMagic32 && magic != kOptionalMagic64)) {
    // Any failed check closes the handle; m_bUnreadable is set only when a read itself failed.
    Close();
    return;
  }
  // A 64-bit optional header moves the data-directory fields 16 bytes on, which
  // LocateResourceTable reads from this.
  m_bWide = magic == kOptionalMagic64;
  m_bValid = true;
}

CMappedImage::~CMappedImage() { CMappedImage::Close(); }

// Can run twice: after the first call m_handle is -1 and nothing is closed again. m_bUnreadable
// and m_length stay as they are, so a read error seen before closing still shows afterwards.
void CMappedImage::Close() {
  if (m_handle >= 0) plat::CurrentFileCalls().close(m_handle);
  m_handle = -1;
  m_block.clear();
  m_signature = 0;
  m_bValid = false;
}

bool CMappedImage::Holds(std::uint64_t offset, std::uint64_t size) const {
  // Both come from 32-bit fields at most, so the sum cannot wrap in 64 bits.
  return m_handle >= 0 && offset <= m_length && size <= m_length - offset;
}

namespace {

// One cached block; reads inside one aligned block share it.
constexpr std::size_t kBlockSize = 4096;
// Direct reads are split into calls of at most 1 MiB each.
constexpr unsigned kMostReadAtOnce = 1u << 20;

}  // namespace

bool CMappedImage::Read(std::uint64_t offset, void* buffer, std::size_t size) const {
  if (!Holds(offset, size)) return false;
  unsigned char* out = static_cast<unsigned char*>(buffer);
  // Example: offset 4100, size 4 falls in the block at 4096; offset 4090, size 8 ends at 4098,
  // past the block at 0, and is read directly.
  const std::uint64_t blockStart = offset - offset % kBlockSize;
  if (offset + size <= blockStart + kBlockSize) {
    // Reloads only on a miss; the cached block is replaced, not kept alongside.
    if (m_block.empty() || m_blockStart != blockStart) {
      m_block.resize(kBlockSize);
      std::size_t got = 0;
      while (got < kBlockSize) {
        int error = 0;
        const int n = plat::CurrentFileCalls().read_at(m_handle, blockStart + got, m_block.data() + got,
                                            static_cast<unsigned>(kBlockSize - got), &error);
        // A failed call marks the file unreadable; 0 is end of file and just stops the loop.
        if (n < 0) m_bUnreadable = true;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
      }
      m_block.resize(got);  // shorter at the end of the file, or when it was cut short meanwhile
      m_blockStart = blockStart;
    }
    const std::size_t at = static_cast<std::size_t>(offset - blockStart);
    // The block came up short, as at the end of the file, and does not cover the request.
    if (at + size > m_block.size()) return false;
    std::memcpy(out, m_block.data() + at, size);
    return true;
  }
  // Reads spanning two blocks bypass the cache and leave it untouched.
  std::size_t done = 0;
  while (done < size) {
    const std::size_t left = size - done;
    int error = 0;
    const int n = plat::CurrentFileCalls().read_at(m_handle, offset + done, out + done,
                                        static_cast<unsigned>(left < kMostReadAtOnce ? left : kMostReadAtOnce), &error);
    if (n < 0) m_bUnreadable = true;
    // A short file or a failure mid-way leaves the buffer partly filled and returns false.
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool CMappedImage::Read16(std::uint64_t offset, std::uint16_t* value) const {
  unsigned char p[2];
  if (!Read(offset, p, 2)) return false;
  *value = static_cast<std::uint16_t>(p[0] | (p[1] << 8));
  return true;
}

bool CMappedImage::Read32(std::uint64_t offset, std::uint32_t* value) const {
  unsigned char p[4];
  if (!Read(offset, p, 4)) return false;
  *value = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
  return true;
}

CImageResources::CImageResources(const char* fileName)
    : CMappedImage(fileName), m_resourceTable(0), m_sectionAddress(0), m_sectionStart(0), m_sectionEnd(0) {
  // Base construction has opened and checked the file; Locate then looks for the resource table.
  Locate();
}

CImageResources::CImageResources(int handle, const char* fileName)
    : CMappedImage(handle, fileName), m_resourceTable(0), m_sectionAddress(0), m_sectionStart(0), m_sectionEnd(0) {
  Locate();
}

void CImageResources::Locate() {
  // An image without a usable resource table is closed, so it no longer counts as valid.
  if (IsValid() && !LocateResourceTable()) Close();
}

void CImageResources::Close() {
  m_resourceTable = 0;
  m_sectionAddress = 0;
  m_sectionStart = 0;
  m_sectionEnd = 0;
  CMappedImage::Close();
}

// Each layout by its own header: the data-directory count and the directories stand 16 bytes
// further on in a 64-bit image. The section headers follow the optional header, whose size the
// file header gives.
bool CImageResources::LocateResourceTable() {
  // The file header follows the 4-byte signature; the optional header follows its 20 bytes.
  const std::uint64_t fileHeader = std::uint64_t{m_newHeader} + 4;
  const std::uint64_t optional = fileHeader + 20;
  std::uint16_t sections = 0;
  std::uint16_t optionalSize = 0;
  // Section count at +2 and optional header size at +16 of the file header.
  if (!Read16(fileHeader + 2, &sections) || !Read16(fileHeader + 16, &optionalSize)) return false;
  // 92 and 108 are the offsets of the data-directory count in the 32- and 64-bit optional headers.
  const std::uint64_t countAt = optional + (m_bWide ? 108 : 92);
  const std::uint64_t directories = countAt + 4;
  const std::uint64_t resourceDirectory = directories + 8 * kResourceDirectory;
  // The resource entry must lie inside the declared optional header: optionalSize must reach 120
  // bytes for a 32-bit image, 136 for a 64-bit one.
  if (resourceDirectory + 8 > optional + optionalSize) return false;
  std::uint32_t count = 0;
  std::uint32_t tableAddress = 0;
  // A count of 2 or less has no entry at index 2; a zero address means no resources.
  if (!Read32(countAt, &count) || count <= kResourceDirectory) return false;
  if (!Read32(resourceDirectory, &tableAddress) || tableAddress == 0) return false;

  const std::uint64_t sectionTable = optional + optionalSize;
  for (std::uint32_t i = 0; i < sections; ++i) {
    const std::uint64_t header = sectionTable + std::uint64_t{i} * kSectionHeaderSize;
    std::uint32_t address = 0;
    std::uint32_t rawSize = 0;
    std::uint32_t rawPointer = 0;
    // Offsets 12, 16 and 20 in a section header: virtual address, raw size and raw data pointer.
    if (!Read32(header + 12, &address) || !Read32(header + 16, &rawSize) || !Read32(header + 20, &rawPointer)) {
      return false;
    }
    // The table address must fall in [address, address + rawSize); the virtual size is not
    // consulted.
    if (tableAddress < address || std::uint64_t{tableAddress} >= std::uint64_t{address} + rawSize) continue;
    // The first section that holds the table is the one; its raw data must be in the file.
    const std::uint64_t start = rawPointer;
    const std::uint64_t end = start + rawSize;
    if (!Holds(start, rawSize)) return false;
    // Example: table address 0x5000 in a section at 0x4000 with raw data at 0x3000 gives file
    // offset 0x4000.
    const std::uint64_t table = start + (tableAddress - address);
    // The 16-byte root directory header must fit before the section's end.
    if (table + 16 > end) return false;
    m_resourceTable = table;
    m_sectionAddress = address;
    m_sectionStart = start;
    m_sectionEnd = end;
    return true;
  }
  return false;
}

bool CImageResources::FindEntry(std::uint64_t directory, std::uint32_t id, std::uint32_t* target) const {
  // directory is an offset from the table start; each directory has a 16-byte header and 8-byte
  // entries.
  const std::uint64_t at = m_resourceTable + directory;
  if (at + 16 > m_sectionEnd) return false;
  std::uint16_t named = 0;
  std::uint16_t numbered = 0;
  // Counts of named and numbered entries sit at +12 and +14.
  if (!Read16(at + 12, &named) || !Read16(at + 14, &numbered)) return false;
  // Named entries come first; the numbered ones follow in ascending order.
  for (std::uint32_t i = 0; i < numbered; ++i) {
    // Example: 2 named entries put the first numbered one at at + 32.
    const std::uint64_t entry = at + 16 + (std::uint64_t{named} + i) * 8;
    if (entry + 8 > m_sectionEnd) return false;
    std::uint32_t entryId = 0;
    // A larger id means the wanted one is absent, given the ascending order.
    if (!Read32(entry, &entryId) || entryId > id) return false;
    // The target keeps its high bit, so callers can tell a subdirectory from a data entry.
    if (entryId == id) return Read32(entry + 4, target);
  }
  return false;
}

bool CImageResources::FindResourceEntry(std::uint32_t type, std::uint32_t name, std::uint32_t language,
                                        ResourceDataEntry* entry) const {
  if (!IsValid() || m_resourceTable == 0 || entry == nullptr) return false;
  // Three levels at most, and a directory that leads back to itself or to the one above it is
  // refused: the tree of a hostile file gives no loop.
  std::uint32_t typeTarget = 0;
  // A type entry must lead to a subdirectory of names.
  if (!FindEntry(0, type, &typeTarget) || (typeTarget & kSubdirectoryBit) == 0) return false;
  const std::uint32_t nameDirectory = typeTarget & ~kSubdirectoryBit;
  // Offset 0 is the root itself, refused as a loop.
  if (nameDirectory == 0) return false;
  std::uint32_t nameTarget = 0;
  if (!FindEntry(nameDirectory, name, &nameTarget)) return false;
  std::uint32_t dataEntry = nameTarget;
  // With the high bit clear, the name entry points straight at data.
  if ((nameTarget & kSubdirectoryBit) != 0) {
    const std::uint32_t languageDirectory = nameTarget & ~kSubdirectoryBit;
    if (languageDirectory == 0 || languageDirectory == nameDirectory) return false;
    std::uint32_t languageTarget = 0;
    if (!FindEntry(languageDirectory, language, &languageTarget) || (languageTarget & kSubdirectoryBit) != 0) {
      return false;
    }
    dataEntry = languageTarget;
  } else if (language != 0) {
    return false;  // a data entry straight under the name serves language 0 only
  }
  // A data entry holds the data address at +0 and its size at +4, in 16 bytes.
  const std::uint64_t at = m_resourceTable + dataEntry;
  if (at + 16 > m_sectionEnd) return false;
  ResourceDataEntry found = {0, 0};
  if (!Read32(at, &found.virtualAddress) || !Read32(at + 4, &found.size)) return false;
  std::uint64_t offset = 0;
  // Checked here so that an entry handed out always passes DataRange; the offset itself is not
  // kept.
  if (!DataRange(found, &offset)) return false;
  *entry = found;
  return true;
}

// A resource's bytes lie in the section that holds the table, and wholly inside it.
bool CImageResources::DataRange(const ResourceDataEntry& entry, std::uint64_t* offset) const {
  if (entry.virtualAddress < m_sectionAddress) return false;
  // Example: section address 0x4000 at file 0x3000, data at 0x4200 with size 0x100 give offset
  // 0x3200, accepted if 0x3300 does not pass the section's end.
  const std::uint64_t start = m_sectionStart + (entry.virtualAddress - m_sectionAddress);
  if (start > m_sectionEnd || entry.size > m_sectionEnd - start) return false;
  *offset = start;
  return true;
}

std::uint32_t CImageResources::GetResourceSize(std::uint32_t type, std::uint32_t name, ResourceDataEntry* entry) const {
  ResourceDataEntry found = {0, 0};
  // Language 0 only: a resource filed solely under another language, 1033 say, is not found and
  // gives 0, as an absent one does.
  if (!FindResourceEntry(type, name, 0, &found)) return 0;
  if (entry != nullptr) *entry = found;
  return found.size;
}

int CImageResources::CopyResource(const ResourceDataEntry* entry, void* buffer) const {
  // An empty resource copies nothing and reports 0, like a failure.
  if (!IsValid() || entry == nullptr || buffer == nullptr || entry->size == 0) return 0;
  std::uint64_t offset = 0;
  if (!DataRange(*entry, &offset)) return 0;
  // 1 only when every byte came in; a short read leaves the buffer partial.
  return Read(offset, buffer, entry->size) ? 1 : 0;
}

ManifestRead ReadManifest(CImageResources& image) {
  ManifestRead read = {ManifestRead::kNone, {}};
  ResourceDataEntry entry = {0, 0};
  const std::uint32_t size = image.GetResourceSize(kManifestResourceType, kManifestResourceName, &entry);
  // An oversized manifest counts as unreadable, not absent, and is never allocated.
  if (size > kMostManifestBytes) {
    read.status = ManifestRead::kUnreadable;
  } else if (size != 0) {
    try {
      // resize may throw bad_alloc for a large size; that is caught below.
      read.bytes.resize(size);
      if (image.CopyResource(&entry, read.bytes.data()) != 0) read.status = ManifestRead::kFound;
    } catch (const std::bad_alloc&) {
      image.Close();
      read.status = ManifestRead::kUnreadable;
    }
  }
  // An I/O error seen at any step makes the result unreadable, even one that found the manifest.
  if (image.IsUnreadable()) read.status = ManifestRead::kUnreadable;
  // Bytes are returned only with kFound; a failed copy leaves none behind.
  if (read.status != ManifestRead::kFound) read.bytes.clear();
  // The handle is released before returning.
  image.Close();
  return read;
}

ManifestRead ReadManifestAt(const char* exePath) {
  CImageResources image(exePath);
  return ReadManifest(image);
}

// Absence and an unreadable file both give an empty vector here; callers that need the difference
// use ReadManifestAt.
std::vector<unsigned char> ReadManifestResource(const char* exePath) { return ReadManifestAt(exePath).bytes; }
