// Reads one resource straight out of an executable file, without loading it as a module: the
// file is mapped read-only and only its headers, its resource directory and the one resource
// are touched. Written for hostile files: every offset, count and size taken from the file is
// checked against the mapped view before it is used, so a malformed file gives "nothing", never
// a read outside the view.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"

// A whole executable file mapped read-only; valid when it carries the PE signature.
class CMappedImage {
 public:
  explicit CMappedImage(const char* fileName);
  virtual ~CMappedImage();
  CMappedImage(const CMappedImage&) = delete;
  CMappedImage& operator=(const CMappedImage&) = delete;

  // Unmaps the view and forgets the image; it is invalid afterwards.
  virtual void Close();

  bool IsValid() const { return m_bValid; }
  // Whether the image has the 64-bit optional header (PE32+).
  bool IsWide() const { return m_bWide; }
  const std::string& FileName() const { return m_fileName; }

 protected:
  // The bytes of the view, read only after Holds() said they are inside it.
  bool Holds(std::uint64_t offset, std::uint64_t size) const;
  std::uint16_t Read16(std::uint64_t offset) const;
  std::uint32_t Read32(std::uint64_t offset) const;
  const unsigned char* At(std::uint64_t offset) const { return m_view.bytes + offset; }

  std::string m_fileName;
  plat::FileView m_view;
  std::uint32_t m_signature;     // the four bytes at the new header: "PE\0\0" when valid
  std::uint32_t m_newHeader;     // the new header's file offset
  bool m_bWide;
  bool m_bValid;
};

// Where a resource's bytes are, as its data entry gives them.
struct ResourceDataEntry {
  std::uint32_t virtualAddress;
  std::uint32_t size;
};

// The resource table of a mapped image.
class CImageResources : public CMappedImage {
 public:
  explicit CImageResources(const char* fileName);
  void Close() override;

  // The data entry of the resource with these integer identifiers, when the tree leads to one
  // whose bytes lie inside the resource section; false otherwise.
  bool FindResourceEntry(std::uint32_t type, std::uint32_t name, std::uint32_t language, ResourceDataEntry* entry) const;
  // The size of the resource (type, name, language 0), 0 when there is none, and its entry.
  std::uint32_t GetResourceSize(std::uint32_t type, std::uint32_t name, ResourceDataEntry* entry) const;
  // Copies the resource's bytes into buffer (entry.size bytes); 1, or 0 when the image is
  // invalid, an argument is missing or the size is 0.
  int CopyResource(const ResourceDataEntry* entry, void* buffer) const;

 private:
  bool LocateResourceTable();
  // The directory at offset (from the table's start) and the subdirectory or data entry its
  // entry for id leads to; false when there is none.
  bool FindEntry(std::uint64_t directory, std::uint32_t id, std::uint32_t* target) const;
  bool DataRange(const ResourceDataEntry& entry, std::uint64_t* offset) const;

  std::uint64_t m_resourceTable;    // file offset of the table in the view; 0: none
  std::uint32_t m_sectionAddress;   // virtual address of the section holding it
  std::uint64_t m_sectionStart;     // the section's raw data in the file, wholly inside the view
  std::uint64_t m_sectionEnd;
};

// The resource that carries an executable's manifest list.
constexpr std::uint32_t kManifestResourceType = 7777;
constexpr std::uint32_t kManifestResourceName = 100;

// A manifest names a few hundred files at most; a resource larger than this is no manifest.
constexpr std::uint32_t kMostManifestBytes = 1024 * 1024;

// The bytes of the executable's manifest resource (type 7777, name 100, language 0); empty when
// it has none, when it is larger than kMostManifestBytes, or when the file cannot be opened,
// mapped or read as an image.
std::vector<unsigned char> ReadManifestResource(const char* exePath);
