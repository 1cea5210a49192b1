// The data cabinets of the sample medium: a simple archive format of our own, with a CRC-32 per
// file, so that a damaged or cut cabinet is told before anything is unpacked from it.
//
//   "QVPCAB1" 0x1A                       8 bytes
//   file count                           4 bytes, little-endian
//   per file:
//     name length, name                  2 bytes, then that many (a relative Windows path)
//     size                               8 bytes
//     CRC-32 of the bytes                4 bytes
//     the bytes
//
// Nothing may follow the last file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct CabinetFile {
  std::string name;              // relative to the directory unpacked into: "BIN\QVCORE40.DLL"
  unsigned long long size = 0;
  std::uint32_t crc = 0;
  unsigned long long offset = 0;  // of the bytes, in the cabinet
};

// The names of the files, in order.
std::vector<std::string> NamesOf(const std::vector<CabinetFile>& files);

// What goes into a cabinet: a name in it, and the file (a Windows path) its bytes come from.
struct CabinetSource {
  std::string name;
  std::string path;
};

// Writes a cabinet at path from the sources, in their order. False, with a reason, when a
// source cannot be read, a name is not a plain relative path, or the cabinet cannot be written.
bool WriteCabinet(const char* path, const std::vector<CabinetSource>& sources, std::string* fault);

// Reads a whole cabinet and checks it: its header, every name (a relative path that stays
// inside the directory unpacked into), every file's bytes against its CRC-32, and its end. The
// files, in cabinet order; false with a reason (naming the file when one is at fault).
bool CheckCabinet(const char* path, std::vector<CabinetFile>* files, std::string* fault);

// Before anything is unpacked into targetDir: true when every file of the list can be put there
// (its path fits; every directory on its way, targetDir's too, is a directory or can be made,
// none a link; no directory, read-only file or file in use stands under its name); else false,
// with the first that cannot. A link standing under a
// file's name is replaced by the file; what it leads to is kept.
bool CheckUnpackTargets(const std::vector<CabinetFile>& files, const char* targetDir, std::string* fault);

// Unpacks a cabinet CheckCabinet passed into targetDir, making it and directories below as needed. Each file
// is written whole in a work directory of the unpacking's own in targetDir (work_directory.h,
// removed at the end, or by the next unpacking when this one was killed) and then takes its
// name in one step, so that what stood there (a file, a link, one of several hard links) stays
// as it was until then and another name of it keeps its bytes, and no name beside it is used. A directory on the way that is a link stops the unpacking. onFile
// is called before each file. False with a reason at the first file that cannot be put in place
// (the cabinet changed since it was checked counts too).
bool UnpackCabinet(const char* path, const std::vector<CabinetFile>& files, const char* targetDir,
                   const std::function<void(const CabinetFile&)>& onFile, std::string* fault);

// Makes a directory (a Windows path from its drive's root) and every one above it that is
// missing; false when one cannot be made.
bool MakeDirectories(const std::string& path);

// CRC-32 (the polynomial of zip and PNG), continued from crc over size bytes.
std::uint32_t Crc32(std::uint32_t crc, const void* data, std::size_t size);
