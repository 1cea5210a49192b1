#include "installer/cabinet.h"

#include <cstring>
#include <memory>

#include "common/file_utils.h"
#include "installer/work_directory.h"
#include "platform/files.h"
#include "platform/path_size.h"
#include "setupext/manifest_walk.h"
#include "support/whole_file.h"

namespace {

const char kMagic[8] = {'Q', 'V', 'P', 'C', 'A', 'B', '1', 0x1A};
constexpr unsigned kChunk = 0xFF00;
constexpr unsigned kMostNameLength = plat::kPathSize - 1;

std::uint32_t CrcOfByte(std::uint32_t value) {
  for (int bit = 0; bit < 8; ++bit) value = (value & 1) != 0 ? 0xEDB88320u ^ (value >> 1) : value >> 1;
  return value;
}

struct CrcTable {
  std::uint32_t entries[256];
  CrcTable() {
    for (std::uint32_t i = 0; i < 256; ++i) entries[i] = CrcOfByte(i);
  }
};

// An open file of the table in effect (a test's faults reach the engine), closed on every way out.
class OpenFile : public support::File {
 public:
  OpenFile(const char* path, plat::OpenMode mode) : support::File(path, mode, plat::CurrentFileCalls()) {}
  // Reads size bytes in chunks, handing each to use; false when the file ends first.
  template <typename Use>
  bool Stream(unsigned long long size, unsigned char* buffer, Use use) {
    while (size > 0) {
      const unsigned count = size < kChunk ? static_cast<unsigned>(size) : kChunk;
      if (!ReadExactly(buffer, count) || !use(buffer, count)) return false;
      size -= count;
    }
    return true;
  }
};

template <typename T>
void PutLittleEndian(std::string* out, T value, int bytes) {
  for (int i = 0; i < bytes; ++i) out->push_back(static_cast<char>((static_cast<unsigned long long>(value) >> (8 * i)) & 0xFF));
}

unsigned long long GetLittleEndian(const unsigned char* in, int bytes) {
  unsigned long long value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | in[i];
  return value;
}

bool Fail(std::string* fault, const std::string& why) {
  if (fault != nullptr) *fault = why;
  return false;
}

// A name the cabinet may carry: a relative path that stays inside the directory unpacked into.
const char* NameFault(const std::string& name) {
  if (name.size() > kMostNameLength) return "a name longer than a path holds";
  if (name.find('\0') != std::string::npos) return "a name with a zero byte";
  return RelativePathFault(name.c_str(), name.size());
}

// Null when every directory on the way to path's last name (a Windows path, from its drive's
// root) is a directory and none is a link; else why. A link on the way leads out of the directory
// unpacked into: nothing is written through it. The last name itself may be anything: a file
// taking it replaces what stood there, a link too, and keeps what a link leads to.
const char* DirectoryOnTheWayFault(const std::string& path) {
  for (std::size_t at = path.find_first_of("\\/", 3); at != std::string::npos;
       at = path.find_first_of("\\/", at + 1)) {
    const std::string dir = path.substr(0, at);
    if (plat::IsLinkName(dir.c_str())) return "is reached through a link to elsewhere";
    if (plat::PathExists(dir.c_str()) && !plat::IsDirectory(dir.c_str())) return "has a file where a directory goes";
  }
  return nullptr;
}

// Makes every directory on the way to the file name below base.
const char* MakeDirectoriesFor(const std::string& base, const std::string& name) {
  for (std::size_t at = name.find_first_of("\\/"); at != std::string::npos; at = name.find_first_of("\\/", at + 1)) {
    const std::string dir = base + name.substr(0, at);
    if (plat::IsDirectory(dir.c_str())) continue;
    if (plat::MakeDirectory(dir.c_str()) != 0 && !plat::IsDirectory(dir.c_str())) return "cannot be made";
  }
  return nullptr;
}

// The target directory with one trailing backslash, or false when it does not fit.
bool TargetBase(const char* targetDir, char (&base)[plat::kPathSize]) {
  if (std::strlen(targetDir) >= sizeof base) return false;
  std::strcpy(base, targetDir);
  return EnsureTrailingBackslash(base, sizeof base);
}

// The name a file is written under before it takes its own, in the same directory.
// A work directory's path and a pending file's name in it, at most: "QVP9999.TMP\" "4294967295.NEW".
constexpr std::size_t kMostWorkPath = 12 + 14;

}  // namespace

bool MakeDirectories(const std::string& path) {
  for (std::size_t at = path.find('\\', 3);; at = path.find('\\', at + 1)) {
    const std::string dir = path.substr(0, at);
    if (!plat::IsDirectory(dir.c_str()) && plat::MakeDirectory(dir.c_str()) != 0) return false;
    if (at == std::string::npos) return true;
  }
}

std::vector<std::string> NamesOf(const std::vector<CabinetFile>& files) {
  std::vector<std::string> names;
  for (const CabinetFile& file : files) names.push_back(file.name);
  return names;
}

std::uint32_t Crc32(std::uint32_t crc, const void* data, std::size_t size) {
  static const CrcTable table;
  const auto* at = static_cast<const unsigned char*>(data);
  crc = ~crc;
  for (std::size_t i = 0; i < size; ++i) crc = table.entries[(crc ^ at[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

bool WriteCabinet(const char* path, const std::vector<CabinetSource>& sources, std::string* fault) {
  std::unique_ptr<unsigned char[]> buffer(new unsigned char[kChunk]);
  // Each source's size and CRC first: the header of a file goes before its bytes.
  struct Measured {
    unsigned long long size = 0;
    std::uint32_t crc = 0;
  };
  std::vector<Measured> measured;
  for (const CabinetSource& source : sources) {
    if (const char* why = NameFault(source.name)) return Fail(fault, source.name + ": " + why);
    OpenFile in(source.path.c_str(), plat::OpenMode::kReadBinary);
    if (!in.IsOpen()) return Fail(fault, "cannot read " + source.path);
    Measured m;
    const long long length = in.Length();
    if (length < 0) return Fail(fault, "cannot tell the size of " + source.path);
    m.size = static_cast<unsigned long long>(length);
    if (!in.Stream(m.size, buffer.get(), [&m](const unsigned char* bytes, unsigned count) {
          m.crc = Crc32(m.crc, bytes, count);
          return true;
        })) {
      return Fail(fault, "cannot read " + source.path);
    }
    measured.push_back(m);
  }
  if (sources.size() > 0xFFFFFFFFu) return Fail(fault, "too many files for one cabinet");

  plat::DeleteFileAt(path);
  OpenFile out(path, plat::OpenMode::kCreateNewBinary);
  if (!out.IsOpen()) return Fail(fault, std::string("cannot create ") + path);
  std::string header(kMagic, sizeof kMagic);
  PutLittleEndian(&header, sources.size(), 4);
  if (!out.WriteAll(header.data(), static_cast<unsigned>(header.size()))) return Fail(fault, std::string("cannot write ") + path);
  for (std::size_t i = 0; i < sources.size(); ++i) {
    std::string entry;
    PutLittleEndian(&entry, sources[i].name.size(), 2);
    entry += sources[i].name;
    PutLittleEndian(&entry, measured[i].size, 8);
    PutLittleEndian(&entry, measured[i].crc, 4);
    if (!out.WriteAll(entry.data(), static_cast<unsigned>(entry.size()))) return Fail(fault, std::string("cannot write ") + path);
    OpenFile in(sources[i].path.c_str(), plat::OpenMode::kReadBinary);
    if (!in.IsOpen() || !in.Stream(measured[i].size, buffer.get(), [&out](const unsigned char* bytes, unsigned count) {
          return out.WriteAll(bytes, count);
        })) {
      return Fail(fault, "cannot copy " + sources[i].path + " into " + path);
    }
  }
  return true;
}

bool CheckCabinet(const char* path, std::vector<CabinetFile>* files, std::string* fault) {
  files->clear();
  OpenFile in(path, plat::OpenMode::kReadBinary);
  if (!in.IsOpen()) return Fail(fault, in.Error() == plat::kErrNoEntry ? "missing" : "unreadable");
  const long long length = in.Length();
  if (length < 0) return Fail(fault, "unreadable");
  const unsigned long long total = static_cast<unsigned long long>(length);
  unsigned char fixed[14];
  if (total < 12 || !in.ReadExactly(fixed, 12) || std::memcmp(fixed, kMagic, sizeof kMagic) != 0) {
    return Fail(fault, "not a cabinet (damaged header)");
  }
  const unsigned long long count = GetLittleEndian(fixed + 8, 4);
  unsigned long long at = 12;
  std::unique_ptr<unsigned char[]> buffer(new unsigned char[kChunk]);
  for (unsigned long long i = 0; i < count; ++i) {
    // Every length is checked against what is left before it is used.
    if (total - at < 2 || !in.ReadExactly(fixed, 2)) return Fail(fault, "cut short (file " + std::to_string(i + 1) + ")");
    const unsigned nameLength = static_cast<unsigned>(GetLittleEndian(fixed, 2));
    at += 2;
    if (nameLength == 0 || nameLength > kMostNameLength) return Fail(fault, "damaged (file " + std::to_string(i + 1) + ")");
    if (total - at < nameLength + 12ull) return Fail(fault, "cut short (file " + std::to_string(i + 1) + ")");
    CabinetFile file;
    file.name.resize(nameLength);
    if (!in.ReadExactly(&file.name[0], nameLength) || !in.ReadExactly(fixed, 12)) return Fail(fault, "unreadable");
    at += nameLength + 12;
    if (const char* why = NameFault(file.name)) return Fail(fault, "damaged: \"" + Printable(file.name) + "\" is " + why);
    file.size = GetLittleEndian(fixed, 8);
    file.crc = static_cast<std::uint32_t>(GetLittleEndian(fixed + 8, 4));
    file.offset = at;
    if (file.size > total - at) return Fail(fault, "cut short in " + Printable(file.name));
    std::uint32_t crc = 0;
    if (!in.Stream(file.size, buffer.get(), [&crc](const unsigned char* bytes, unsigned n) {
          crc = Crc32(crc, bytes, n);
          return true;
        })) {
      return Fail(fault, "unreadable");
    }
    if (crc != file.crc) return Fail(fault, "damaged: " + Printable(file.name) + " does not match its checksum");
    at += file.size;
    files->push_back(std::move(file));
  }
  if (at != total) return Fail(fault, "damaged (bytes after its last file)");
  return true;
}

bool CheckUnpackTargets(const std::vector<CabinetFile>& files, const char* targetDir, std::string* fault) {
  char base[plat::kPathSize];
  if (!TargetBase(targetDir, base)) return Fail(fault, "its path is too long");
  // Room for the work directory each file is written in first.
  if (std::strlen(base) + kMostWorkPath >= plat::kPathSize) return Fail(fault, std::string(targetDir) + ": the path is too long");
  for (const CabinetFile& file : files) {
    char target[plat::kPathSize];
    if (!JoinPath(target, sizeof target, base, file.name.c_str())) return Fail(fault, file.name + ": the path is too long");
    if (const char* why = DirectoryOnTheWayFault(target)) return Fail(fault, file.name + " " + why);
    if (plat::IsDirectory(target)) return Fail(fault, file.name + " is a directory");
    if (plat::PathExists(target) && !plat::IsLinkName(target)) {
      // Opened for writing, not changed: a file that is read-only or in use says so now.
      OpenFile probe(target, plat::OpenMode::kWriteExistingBinary);
      if (!probe.IsOpen()) return Fail(fault, file.name + " is read-only or in use");
    }
  }
  return true;
}

bool UnpackCabinet(const char* path, const std::vector<CabinetFile>& files, const char* targetDir,
                   const std::function<void(const CabinetFile&)>& onFile, std::string* fault) {
  char base[plat::kPathSize];
  if (!TargetBase(targetDir, base)) return Fail(fault, "the target directory's path is too long");
  if (const char* why = DirectoryOnTheWayFault(base)) return Fail(fault, std::string(targetDir) + " " + why);
  std::string dir = base;
  if (dir.size() > 3) dir.pop_back();
  if (!MakeDirectories(dir)) return Fail(fault, dir + " cannot be made");
  // Each file is written in a directory of this unpacking's own, on the same drive: the names
  // beside the installation's files stay the user's. One an earlier unpacking left when it was
  // killed goes first.
  RemoveLeftWorkDirectories(dir, kWorkDirectoryPattern, true);
  const WorkDirectory work(dir);
  if (work.Path().empty()) return Fail(fault, "no directory of its own can be made in " + dir);
  if (work.Path().size() + 14 >= plat::kPathSize) return Fail(fault, "the target directory's path is too long");
  OpenFile in(path, plat::OpenMode::kReadBinary);
  if (!in.IsOpen()) return Fail(fault, std::string("cannot read ") + path);
  std::unique_ptr<unsigned char[]> buffer(new unsigned char[kChunk]);
  unsigned long long at = 0;
  std::size_t index = 0;
  for (const CabinetFile& file : files) {
    if (onFile) onFile(file);
    char target[plat::kPathSize];
    if (!JoinPath(target, sizeof target, base, file.name.c_str())) return Fail(fault, file.name + ": the path is too long");
    if (const char* why = MakeDirectoriesFor(base, file.name)) return Fail(fault, std::string("the directory of ") + target + " " + why);
    if (const char* why = DirectoryOnTheWayFault(target)) return Fail(fault, std::string(target) + " " + why);
    // Skip to the file's bytes: CheckCabinet gave their offsets, in order.
    if (file.offset < at || !in.Stream(file.offset - at, buffer.get(), [](const unsigned char*, unsigned) { return true; })) {
      return Fail(fault, std::string(path) + " changed since it was checked");
    }
    // Written whole under a name of its own, then put in place in one step: the old file stays
    // as it was until then (a full disk, a signal), and another name of it (a link, a second
    // hard link) keeps its bytes.
    const std::string pending = work.Path() + std::to_string(index++) + ".NEW";
    std::uint32_t crc = 0;
    bool written = false;
    int error = 0;
    {
      OpenFile out(pending.c_str(), plat::OpenMode::kCreateNewBinary);
      if (!out.IsOpen()) return Fail(fault, std::string("cannot create ") + pending);
      // Flushed before it takes the name: after a power loss the name holds the old file or the
      // whole new one, never a file the disk had not written yet.
      written = in.Stream(file.size, buffer.get(), [&out, &crc](const unsigned char* bytes, unsigned count) {
                  crc = Crc32(crc, bytes, count);
                  return out.WriteAll(bytes, count);
                }) &&
                out.Flush();
      error = out.Error();
    }
    if (!written || crc != file.crc) {
      plat::DeleteFileAt(pending.c_str());
      if (!written) return Fail(fault, std::string("cannot write ") + target + (error == plat::kErrNoSpace ? ": the disk is full" : ""));
      return Fail(fault, std::string(path) + " changed since it was checked");
    }
    if (!plat::MoveFileOver(pending.c_str(), target)) {
      plat::DeleteFileAt(pending.c_str());
      return Fail(fault, std::string("cannot replace ") + target + " (read-only or in use)");
    }
    at = file.offset + file.size;
  }
  return true;
}
