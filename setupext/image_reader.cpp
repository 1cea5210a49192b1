#include "setupext/image_reader.h"

#include <cstring>
#include <new>

namespace {

constexpr std::uint32_t kPeSignature = 0x00004550;  // "PE\0\0"
constexpr std::uint16_t kOptionalMagic32 = 0x10B;
constexpr std::uint16_t kOptionalMagic64 = 0x20B;
constexpr std::uint32_t kResourceDirectory = 2;
constexpr std::uint32_t kSectionHeaderSize = 40;
constexpr std::uint32_t kSubdirectoryBit = 0x80000000u;

}  // namespace

CMappedImage::CMappedImage(const char* fileName)
    : m_fileName(fileName != nullptr ? fileName : ""),
      m_view{nullptr, 0, nullptr},
      m_signature(0),
      m_newHeader(0),
      m_bWide(false),
      m_bValid(false) {
  if (fileName == nullptr || !plat::Files().map_whole_file(fileName, &m_view)) return;
  if (!Holds(0, 64) || m_view.bytes[0] != 'M' || m_view.bytes[1] != 'Z') {
    Close();
    return;
  }
  m_newHeader = Read32(60);
  // The signature, the file header (20 bytes) and the optional header's magic.
  if (!Holds(m_newHeader, 4 + 20 + 2)) {
    Close();
    return;
  }
  m_signature = Read32(m_newHeader);
  if (m_signature != kPeSignature) {  // NE, LE, LX and anything else
    Close();
    return;
  }
  const std::uint16_t magic = Read16(std::uint64_t{m_newHeader} + 24);
  if (magic != kOptionalMagic32 && magic != kOptionalMagic64) {
    Close();
    return;
  }
  m_bWide = magic == kOptionalMagic64;
  m_bValid = true;
}

CMappedImage::~CMappedImage() { CMappedImage::Close(); }

void CMappedImage::Close() {
  if (m_view.bytes != nullptr) plat::Files().unmap(&m_view);
  m_view = {nullptr, 0, nullptr};
  m_signature = 0;
  m_bValid = false;
}

bool CMappedImage::Holds(std::uint64_t offset, std::uint64_t size) const {
  // Both come from 32-bit fields at most, so the sum cannot wrap in 64 bits.
  return m_view.bytes != nullptr && offset <= m_view.size && size <= m_view.size - offset;
}

std::uint16_t CMappedImage::Read16(std::uint64_t offset) const {
  const unsigned char* p = At(offset);
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t CMappedImage::Read32(std::uint64_t offset) const {
  const unsigned char* p = At(offset);
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

CImageResources::CImageResources(const char* fileName)
    : CMappedImage(fileName), m_resourceTable(0), m_sectionAddress(0), m_sectionStart(0), m_sectionEnd(0) {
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
  const std::uint64_t fileHeader = std::uint64_t{m_newHeader} + 4;
  const std::uint64_t optional = fileHeader + 20;
  const std::uint16_t sections = Read16(fileHeader + 2);
  const std::uint16_t optionalSize = Read16(fileHeader + 16);
  const std::uint64_t countAt = optional + (m_bWide ? 108 : 92);
  const std::uint64_t directories = countAt + 4;
  const std::uint64_t resourceDirectory = directories + 8 * kResourceDirectory;
  if (resourceDirectory + 8 > optional + optionalSize || !Holds(countAt, 4) || !Holds(resourceDirectory, 8)) {
    return false;
  }
  if (Read32(countAt) <= kResourceDirectory) return false;
  const std::uint32_t tableAddress = Read32(resourceDirectory);
  if (tableAddress == 0) return false;

  const std::uint64_t sectionTable = optional + optionalSize;
  for (std::uint32_t i = 0; i < sections; ++i) {
    const std::uint64_t header = sectionTable + std::uint64_t{i} * kSectionHeaderSize;
    if (!Holds(header, kSectionHeaderSize)) return false;
    const std::uint32_t address = Read32(header + 12);
    const std::uint32_t rawSize = Read32(header + 16);
    const std::uint32_t rawPointer = Read32(header + 20);
    if (tableAddress < address || std::uint64_t{tableAddress} >= std::uint64_t{address} + rawSize) continue;
    // The first section that holds the table is the one; its raw data must be in the file.
    const std::uint64_t start = rawPointer;
    const std::uint64_t end = start + rawSize;
    if (!Holds(start, rawSize)) return false;
    const std::uint64_t table = start + (tableAddress - address);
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
  const std::uint64_t at = m_resourceTable + directory;
  if (at + 16 > m_sectionEnd) return false;
  const std::uint32_t named = Read16(at + 12);
  const std::uint32_t numbered = Read16(at + 14);
  // Named entries come first; the numbered ones follow in ascending order.
  for (std::uint32_t i = 0; i < numbered; ++i) {
    const std::uint64_t entry = at + 16 + (std::uint64_t{named} + i) * 8;
    if (entry + 8 > m_sectionEnd) return false;
    const std::uint32_t entryId = Read32(entry);
    if (entryId > id) return false;
    if (entryId == id) {
      *target = Read32(entry + 4);
      return true;
    }
  }
  return false;
}

bool CImageResources::FindResourceEntry(std::uint32_t type, std::uint32_t name, std::uint32_t language,
                                        ResourceDataEntry* entry) const {
  if (!IsValid() || m_resourceTable == 0 || entry == nullptr) return false;
  // Three levels at most, and a directory that leads back to itself or to the one above it is
  // refused: the tree of a hostile file gives no loop.
  std::uint32_t typeTarget = 0;
  if (!FindEntry(0, type, &typeTarget) || (typeTarget & kSubdirectoryBit) == 0) return false;
  const std::uint32_t nameDirectory = typeTarget & ~kSubdirectoryBit;
  if (nameDirectory == 0) return false;
  std::uint32_t nameTarget = 0;
  if (!FindEntry(nameDirectory, name, &nameTarget)) return false;
  std::uint32_t dataEntry = nameTarget;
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
  const std::uint64_t at = m_resourceTable + dataEntry;
  if (at + 16 > m_sectionEnd) return false;
  ResourceDataEntry found = {Read32(at), Read32(at + 4)};
  std::uint64_t offset = 0;
  if (!DataRange(found, &offset)) return false;
  *entry = found;
  return true;
}

// A resource's bytes lie in the section that holds the table, and wholly inside it.
bool CImageResources::DataRange(const ResourceDataEntry& entry, std::uint64_t* offset) const {
  if (entry.virtualAddress < m_sectionAddress) return false;
  const std::uint64_t start = m_sectionStart + (entry.virtualAddress - m_sectionAddress);
  if (start > m_sectionEnd || entry.size > m_sectionEnd - start) return false;
  *offset = start;
  return true;
}

std::uint32_t CImageResources::GetResourceSize(std::uint32_t type, std::uint32_t name, ResourceDataEntry* entry) const {
  ResourceDataEntry found = {0, 0};
  if (!FindResourceEntry(type, name, 0, &found)) return 0;
  if (entry != nullptr) *entry = found;
  return found.size;
}

int CImageResources::CopyResource(const ResourceDataEntry* entry, void* buffer) const {
  if (!IsValid() || entry == nullptr || buffer == nullptr || entry->size == 0) return 0;
  std::uint64_t offset = 0;
  if (!DataRange(*entry, &offset)) return 0;
  std::memcpy(buffer, At(offset), entry->size);
  return 1;
}

std::vector<unsigned char> ReadManifestResource(const char* exePath) {
  CImageResources image(exePath);
  ResourceDataEntry entry = {0, 0};
  const std::uint32_t size = image.GetResourceSize(kManifestResourceType, kManifestResourceName, &entry);
  if (size == 0 || size > kMostManifestBytes) return {};
  try {
    std::vector<unsigned char> bytes(size);
    if (image.CopyResource(&entry, bytes.data()) == 0) return {};
    return bytes;
  } catch (const std::bad_alloc&) {
    return {};  // as a file that cannot be read
  }
}
