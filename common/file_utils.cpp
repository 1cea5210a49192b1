#include "common/file_utils.h"

#include <cstring>

#include "platform/ascii.h"
#include "platform/files.h"
#include "platform/text.h"

namespace {

// Position of the last backslash, or -1; a trail byte of a double-byte character never counts.
long LastBackslash(const char* path) {
  long last = -1;
  for (long i = 0; path[i] != '\0'; ++i) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    if (plat::IsLeadByte(c) && path[i + 1] != '\0') {
      ++i;
    } else if (c == '\\') {
      last = i;
    }
  }
  return last;
}

}  // namespace

bool EnsureTrailingBackslash(char* path, std::size_t bufferSize) {
  const std::size_t length = std::strlen(path);
  if (length == 0) return true;
  if (LastBackslash(path) == static_cast<long>(length) - 1) return true;
  if (length + 2 > bufferSize) return false;
  path[length] = '\\';
  path[length + 1] = '\0';
  return true;
}

bool JoinPath(char* out, std::size_t outSize, const char* directory, const char* name) {
  const std::size_t length = std::strlen(directory);
  const bool needsBackslash = length > 0 && LastBackslash(directory) != static_cast<long>(length) - 1;
  const std::size_t nameLength = std::strlen(name);
  const std::size_t total = length + (needsBackslash ? 1 : 0) + nameLength;
  if (total + 1 > outSize) return false;
  if (out != directory) std::memmove(out, directory, length);
  if (needsBackslash) out[length] = '\\';
  std::memcpy(out + total - nameLength, name, nameLength + 1);
  return true;
}

int CopyOneFile(const char* sourcePath, const char* destPath) {
  if (plat::EqualIgnoringCase(sourcePath, destPath)) return 0;
  const plat::FileCalls& io = plat::CurrentFileCalls();

  int error = 0;
  const int source = io.open(sourcePath, plat::OpenMode::kReadBinary, &error);
  if (source < 0) return error;

  int result = 0;
  void* buffer = nullptr;
  int dest = io.open(destPath, plat::OpenMode::kCreateNewBinary, &error);
  if (dest < 0 && error == plat::kErrExists) {
    // An existing destination may be the source under another name (a link, a hard link, a
    // directory link on the way): cutting it would lose the source. Nor is a name that another
    // file's bytes lie behind (a link, one of several hard links) cut: that name gets a file of
    // its own. What cannot be told is not cut either.
    dest = io.open(destPath, plat::OpenMode::kWriteExistingBinary, &error);
    if (dest >= 0) {
      plat::FileIdentity sourceId;
      plat::FileIdentity destId;
      const bool known = io.identity(source, &sourceId) && io.identity(dest, &destId);
      if (!known || sourceId == destId) {
        error = plat::kErrInvalid;
      } else if (destId.names > 1 || plat::IsLinkName(destPath)) {
        io.close(dest);
        dest = -1;
        if (!plat::DeleteFileAt(destPath)) {
          error = plat::kErrAccess;
        } else {
          error = 0;
          dest = io.open(destPath, plat::OpenMode::kCreateNewBinary, &error);
        }
      } else {
        error = io.truncate(dest);
      }
      if (error != 0 && dest >= 0) {
        io.close(dest);
        dest = -1;
      }
    }
  }
  if (dest < 0) {
    result = error;
  } else {
    const long long length = io.length(source);
    unsigned size = (length >= 0 && length < static_cast<long long>(kCopyBufferCap))
                        ? static_cast<unsigned>(length)
                        : kCopyBufferCap;
    if (size == 0) size = 1;  // an empty file still needs a buffer to find its end with
    buffer = io.allocate(size);
    if (buffer == nullptr) {
      const unsigned long available = io.available_memory();
      size = available < kCopyBufferCap ? static_cast<unsigned>(available) : kCopyBufferCap;
      if (size > 0) buffer = io.allocate(size);
    }
    if (buffer == nullptr) {
      result = plat::kErrNoMemory;
    } else {
      while (io.at_end(source) != 1) {
        const int got = io.read(source, buffer, size, &error);
        if (got < 0) {
          result = error;
          break;
        }
        if (got == 0) break;  // the file ended sooner than its length said
        const int put = io.write(dest, buffer, static_cast<unsigned>(got), &error);
        if (put < 0) {
          result = error;
          break;
        }
        if (put != got) {
          result = plat::kErrNoSpace;  // a short write must not pass for a copy
          break;
        }
      }
    }
  }
  io.close(source);
  if (dest >= 0) io.close(dest);
  if (buffer != nullptr) io.release(buffer);
  return result;
}
