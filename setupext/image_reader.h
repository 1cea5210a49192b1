// Reads one resource straight out of an executable file, without loading it as a module: only
// its headers, its resource directory and the one resource are read, each with a bounded read
// at its offset, so neither the file's size nor another process cutting it short meanwhile can
// hurt the reader (a mapping would fault on the pages cut off). Written for hostile files: every
// offset, count and size taken from the file is checked against the file's length before it is
// used, so a malformed file gives "nothing", never a read outside what the file holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"

// An executable file opened read-only; valid when it carries the PE signature.
class CMappedImage {
 public:
  // Opens the file at a Windows path.
  explicit CMappedImage(const char* fileName);
  // Takes over a handle the file calls can read (one a held directory opened); name for messages.
  CMappedImage(int handle, const char* fileName);
  virtual ~CMappedImage();
  CMappedImage(const CMappedImage&) = delete;
  CMappedImage& operator=(const CMappedImage&) = delete;

  // Lets the file go and forgets the image; it is invalid afterwards.
  virtual void Close();

  bool IsValid() const { return m_bValid; }
  // Whether the image has the 64-bit optional header (PE32+).
  bool IsWide() const { return m_bWide; }
  // Whether the file is there but could not be read (no access, an I/O error, no memory): what
  // it holds is unknown, which is not the same as a file read that carries nothing.
  bool IsUnreadable() const { return m_bUnreadable; }
  const std::string& FileName() const { return m_fileName; }

 protected:
  // Whether size bytes at offset lie inside the file's length.
  bool Holds(std::uint64_t offset, std::uint64_t size) const;
  // Reads size bytes at offset; false when the file does not hold them (any more) or a read
  // failed, which also marks it unreadable.
  bool Read(std::uint64_t offset, void* buffer, std::size_t size) const;
  bool Read16(std::uint64_t offset, std::uint16_t* value) const;
  bool Read32(std::uint64_t offset, std::uint32_t* value) const;

  std::string m_fileName;
  int m_handle;
  std::uint64_t m_length;        // the file's length when it was opened
  std::uint32_t m_signature;     // the four bytes at the new header: "PE\0\0" when valid
  std::uint32_t m_newHeader;     // the new header's file offset
  bool m_bWide;
  bool m_bValid;
  mutable bool m_bUnreadable;

 private:
  void Open();
  // One block of the file kept, since the header and directory fields come a few bytes at a
  // time from the same places.
  mutable std::vector<unsigned char> m_block;
  mutable std::uint64_t m_blockStart;
};

// Where a resource's bytes are, as its data entry gives them.
struct ResourceDataEntry {
  std::uint32_t virtualAddress;
  std::uint32_t size;
};

// The resource table of an image.
class CImageResources : public CMappedImage {
 public:
  explicit CImageResources(const char* fileName);
  CImageResources(int handle, const char* fileName);
  void Close() override;

  // The data entry of the resource with these integer identifiers, when the tree leads to one
  // whose bytes lie inside the resource section; false otherwise.
  bool FindResourceEntry(std::uint32_t type, std::uint32_t name, std::uint32_t language, ResourceDataEntry* entry) const;
  // The size of the resource (type, name, language 0), 0 when there is none, and its entry.
  std::uint32_t GetResourceSize(std::uint32_t type, std::uint32_t name, ResourceDataEntry* entry) const;
  // Copies the resource's bytes into buffer (entry.size bytes); 1, or 0 when the image is
  // invalid, an argument is missing, the size is 0 or the bytes cannot be read.
  int CopyResource(const ResourceDataEntry* entry, void* buffer) const;

 private:
  void Locate();
  bool LocateResourceTable();
  // The directory at offset (from the table's start) and the subdirectory or data entry its
  // entry for id leads to; false when there is none.
  bool FindEntry(std::uint64_t directory, std::uint32_t id, std::uint32_t* target) const;
  bool DataRange(const ResourceDataEntry& entry, std::uint64_t* offset) const;

  std::uint64_t m_resourceTable;    // file offset of the table; 0: none
  std::uint32_t m_sectionAddress;   // virtual address of the section holding it
  std::uint64_t m_sectionStart;     // the section's raw data in the file, wholly inside it
  std::uint64_t m_sectionEnd;
};

// The resource that carries an executable's manifest list.
constexpr std::uint32_t kManifestResourceType = 7777;
constexpr std::uint32_t kManifestResourceName = 100;

// A manifest of a few hundred thousand names takes a few megabytes. One larger than this is not
// read: its program counts as one that cannot be read, never as one without a manifest.
constexpr std::uint32_t kMostManifestBytes = 64 * 1024 * 1024;

struct ManifestRead {
  enum Status { kFound, kNone, kUnreadable } status;
  std::vector<unsigned char> bytes;  // when found
};

// The executable's manifest resource (type 7777, name 100, language 0): found; none (the file
// was read and carries none, is no image, is cut short, or is not there); or unreadable (the
// file is there but could not be read, or its manifest is larger than kMostManifestBytes).
ManifestRead ReadManifest(CImageResources& image);
// The same for the file at a path, and its bytes alone (empty unless found).
ManifestRead ReadManifestAt(const char* exePath);
std::vector<unsigned char> ReadManifestResource(const char* exePath);
