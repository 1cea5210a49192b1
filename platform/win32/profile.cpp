// The private-profile functions are Windows' own. A batch of writes goes to a copy of the file
// beside it, written by those same functions (so the bytes are Windows' own), which then takes
// the file's name in one step: a process killed half-way leaves the file as it was, or with
// every write of the batch. A read-only file, a link, or a file whose copy cannot be made is
// written in place, write by write, as without a batch.
#include "platform/profile.h"

#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/ascii.h"

namespace plat {

namespace {

// The copy a batch writes to: "<file>.qvptmp<n>" beside the file, held open while the batch
// lives: a batch that finds one no process holds (it can open it alone) knows it was left by a
// process that never finished, and deletes it.
const char kTemporaryInfix[] = ".qvptmp";

struct Batch {
  std::string full;       // the file, as a full path
  std::string temporary;  // its copy
  HANDLE hold = INVALID_HANDLE_VALUE;
  bool exists = false;
  bool changed = false;
};
std::unique_ptr<Batch> g_batch;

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
    if (!ours || (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    const HANDLE alone = CreateFileA((directory + name).c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (alone != INVALID_HANDLE_VALUE) CloseHandle(alone);
  } while (FindNextFileA(find, &found));
  FindClose(find);
}

// Opens the copy for writing beside the handle the batch holds (which reads it only, so that the
// profile functions may write it too).
HANDLE OpenForWriting(const std::string& copy) {
  return CreateFileA(copy.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, 0, nullptr);
}

// The file's bytes into the copy.
bool CopyInto(const std::string& from, const std::string& copy) {
  const HANDLE to = OpenForWriting(copy);
  if (to == INVALID_HANDLE_VALUE) return false;
  const HANDLE source = CreateFileA(from.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (source == INVALID_HANDLE_VALUE) {
    CloseHandle(to);
    return false;
  }
  char buffer[65536];
  DWORD read = 0;
  bool ok = true;
  while (ok && (ok = ReadFile(source, buffer, sizeof buffer, &read, nullptr) != 0) && read > 0) {
    DWORD written = 0;
    ok = WriteFile(to, buffer, read, &written, nullptr) != 0 && written == read;
  }
  CloseHandle(source);
  CloseHandle(to);
  return ok;
}

bool FlushCopy(const std::string& copy) {
  const HANDLE file = OpenForWriting(copy);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool flushed = FlushFileBuffers(file) != 0;
  CloseHandle(file);
  return flushed;
}

// Renamed by a handle of its own, opened while the batch still holds the copy.
bool RenameOver(const std::string& copy, const std::string& target) {
  const HANDLE file = CreateFileA(copy.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const int length = MultiByteToWideChar(CP_ACP, 0, target.c_str(), -1, nullptr, 0);
  if (length <= 1) return false;
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + static_cast<size_t>(length) * sizeof(wchar_t));
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = TRUE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>((length - 1) * sizeof(wchar_t));
  MultiByteToWideChar(CP_ACP, 0, target.c_str(), -1, rename->FileName, length);
  const bool renamed = SetFileInformationByHandle(file, FileRenameInfo, rename, static_cast<DWORD>(buffer.size())) != 0;
  CloseHandle(file);
  return renamed;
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

// A file that is read-only or a link is written where it is, one write at a time, as Windows
// does: the copy could not replace it, or would replace the link instead of the file it leads
// to. A file with other names (hard links) is replaced under this name, whole, the other names
// keeping what they had, as on Linux.
ProfileWriteBatch::ProfileWriteBatch(const char* fileName) {
  if (g_batch != nullptr || fileName == nullptr) return;
  Batch batch;
  batch.full = FullName(fileName);
  if (batch.full.empty()) return;
  const DWORD attributes = GetFileAttributesA(batch.full.c_str());
  batch.exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (batch.exists) {
    if ((attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) return;
  } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
    return;
  }
  RemoveLeftCopies(batch.full);
  // Whatever the profile functions keep of the file reaches it before it is copied.
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, batch.full.c_str());
  for (unsigned n = 0; n < 1000 && batch.hold == INVALID_HANDLE_VALUE; ++n) {
    batch.temporary = batch.full + kTemporaryInfix + std::to_string(n);
    batch.hold = CreateFileA(batch.temporary.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (batch.hold == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return;
  }
  if (batch.hold == INVALID_HANDLE_VALUE) return;
  if (batch.exists && !CopyInto(batch.full, batch.temporary)) {
    CloseHandle(batch.hold);
    DeleteFileA(batch.temporary.c_str());
    return;
  }
  g_batch = std::make_unique<Batch>(batch);
  m_owner = true;
}

bool ProfileWriteBatch::End() {
  if (!m_owner) return true;
  m_owner = false;
  const std::unique_ptr<Batch> batch = std::move(g_batch);
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, batch->temporary.c_str());
  // On the disk before it takes the file's name, and renamed while the batch still holds it, so
  // that no other batch can have taken it for a copy left behind. The rename is one step: the
  // file is the old one or the copy, never a mix, and never gone.
  const bool replaced = batch->changed && FlushCopy(batch->temporary) && RenameOver(batch->temporary, batch->full);
  CloseHandle(batch->hold);
  // A rename that fails (a disk filled meanwhile, the file in use) leaves the file as it was.
  if (!replaced) DeleteFileA(batch->temporary.c_str());
  return !batch->changed || replaced;
}

ProfileWriteBatch::~ProfileWriteBatch() { End(); }

}  // namespace plat
