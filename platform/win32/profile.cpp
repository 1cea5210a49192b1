// The private-profile functions are Windows' own. A batch of writes goes to a copy of the file
// beside it, made and written by those same functions (so the bytes are Windows' own), which
// then replaces the file in one step: a process killed half-way leaves the file as it was, or
// with every write of the batch.
#include "platform/profile.h"

#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/ascii.h"

namespace plat {

namespace {

// The copy a batch writes to: "<file>.qvptmp<n>" beside the file, held open without delete
// sharing while the batch lives, so that a batch that finds one it can delete knows it was
// left by a process that never finished.
const char kTemporaryInfix[] = ".qvptmp";

struct Batch {
  std::string full;       // the file, as a full path
  std::string temporary;  // its copy
  HANDLE hold = INVALID_HANDLE_VALUE;
  bool exists = false;
  bool changed = false;
};
Batch* g_batch = nullptr;

// Where the profile functions look for a file: a bare name in the Windows directory.
std::string FullName(const char* fileName) {
  std::string name = fileName;
  if (name.find_first_of("\\/:") == std::string::npos) {
    char windows[MAX_PATH];
    const UINT n = GetWindowsDirectoryA(windows, sizeof windows);
    if (n == 0 || n >= sizeof windows) return std::string();
    name = std::string(windows) + "\\" + name;
  }
  char full[MAX_PATH];
  const DWORD n = GetFullPathNameA(name.c_str(), sizeof full, full, nullptr);
  return n > 0 && n < sizeof full ? std::string(full) : std::string();
}

// The name a call uses: the batch's copy while a batch of that file is open.
const char* Redirected(const char* fileName) {
  if (g_batch == nullptr || fileName == nullptr) return fileName;
  return EqualIgnoringCase(FullName(fileName).c_str(), g_batch->full.c_str()) ? g_batch->temporary.c_str() : fileName;
}

void RemoveLeftCopies(const std::string& full) {
  const std::string directory = full.substr(0, full.find_last_of('\\') + 1);
  WIN32_FIND_DATAA found;
  const HANDLE find = FindFirstFileA((full + kTemporaryInfix + "*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  const std::string prefix = full.substr(full.find_last_of('\\') + 1) + kTemporaryInfix;
  do {
    const std::string name = found.cFileName;
    const bool ours = name.size() > prefix.size() && EqualIgnoringCase(name.substr(0, prefix.size()).c_str(), prefix.c_str()) &&
                      name.find_first_not_of("0123456789", prefix.size()) == std::string::npos;
    if (ours && (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) DeleteFileA((directory + name).c_str());
  } while (FindNextFileA(find, &found));
  FindClose(find);
}

}  // namespace

unsigned long GetProfileValue(const char* section, const char* key, const char* defaultValue,
                              char* buffer, unsigned long size, const char* fileName) {
  return GetPrivateProfileStringA(section, key, defaultValue, buffer, size, Redirected(fileName));
}

bool WriteProfileValue(const char* section, const char* key, const char* value, const char* fileName) {
  const char* name = Redirected(fileName);
  const bool written = WritePrivateProfileStringA(section, key, value, name) != 0;
  if (written && g_batch != nullptr && name == g_batch->temporary.c_str()) g_batch->changed = true;
  return written;
}

bool WindowsDirectory(char* buffer, unsigned size) {
  const UINT n = GetWindowsDirectoryA(buffer, size);
  return n > 0 && n < size;
}

unsigned long LastError() { return GetLastError(); }

void ClearLastError() { SetLastError(0); }

// A file that is read-only, a link or has other names is written where it is, one write at a
// time, as Windows does: the copy could not replace it, or would replace only one of its names.
ProfileWriteBatch::ProfileWriteBatch(const char* fileName) {
  if (g_batch != nullptr || fileName == nullptr) return;
  Batch batch;
  batch.full = FullName(fileName);
  if (batch.full.empty()) return;
  const DWORD attributes = GetFileAttributesA(batch.full.c_str());
  batch.exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (batch.exists) {
    if ((attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) return;
    const HANDLE file = CreateFileA(batch.full.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
    BY_HANDLE_FILE_INFORMATION info;
    const bool single = file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, &info) && info.nNumberOfLinks == 1;
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    if (!single) return;
  } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
    return;
  }
  RemoveLeftCopies(batch.full);
  // Whatever the profile functions keep of the file reaches it before it is copied.
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, batch.full.c_str());
  for (unsigned n = 0; n < 1000 && batch.hold == INVALID_HANDLE_VALUE; ++n) {
    batch.temporary = batch.full + kTemporaryInfix + std::to_string(n);
    batch.hold = CreateFileA(batch.temporary.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (batch.hold == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return;
  }
  if (batch.hold == INVALID_HANDLE_VALUE) return;
  if (batch.exists && !CopyFileA(batch.full.c_str(), batch.temporary.c_str(), FALSE)) {
    CloseHandle(batch.hold);
    DeleteFileA(batch.temporary.c_str());
    return;
  }
  g_batch = new Batch(batch);
  m_owner = true;
}

ProfileWriteBatch::~ProfileWriteBatch() {
  if (!m_owner) return;
  Batch* batch = g_batch;
  g_batch = nullptr;
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, batch->temporary.c_str());
  CloseHandle(batch->hold);
  bool replaced = false;
  if (batch->changed) {
    // In one step, and flushed through: the file is the old one or the copy, never a mix.
    replaced = batch->exists ? ReplaceFileA(batch->full.c_str(), batch->temporary.c_str(), nullptr,
                                            REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0
                             : MoveFileExA(batch->temporary.c_str(), batch->full.c_str(),
                                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  }
  // A replacement that fails (a disk filled meanwhile) leaves the file as it was.
  if (!replaced) DeleteFileA(batch->temporary.c_str());
  delete batch;
}

}  // namespace plat
