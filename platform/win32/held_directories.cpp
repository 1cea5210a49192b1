// Held directories on Windows: handles, each name opened relative to the handle of the directory
// it stands in (NtCreateFile with a root directory), without following a reparse point. A
// directory is held without delete sharing, so that no other process can rename it, or swap
// it for a junction, while it is held. Handles travel as run-time library descriptors, as the
// file calls' do.
#include "platform/held_directories.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <winternl.h>

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

namespace {

// Not in every header set; the values are Windows' own.
#ifndef FILE_OPEN_FOR_BACKUP_INTENT
#define FILE_OPEN_FOR_BACKUP_INTENT 0x00004000
#endif
#ifndef FILE_RANDOM_ACCESS
#define FILE_RANDOM_ACCESS 0x00000800
#endif
constexpr NTSTATUS kNameNotFound = static_cast<NTSTATUS>(0xC0000034);
constexpr NTSTATUS kPathNotFound = static_cast<NTSTATUS>(0xC000003A);
constexpr NTSTATUS kNoSuchFile = static_cast<NTSTATUS>(0xC000000F);
constexpr NTSTATUS kIsADirectory = static_cast<NTSTATUS>(0xC00000BA);
constexpr NTSTATUS kNotADirectory = static_cast<NTSTATUS>(0xC0000103);

HANDLE OsHandle(int handle) { return reinterpret_cast<HANDLE>(_get_osfhandle(handle)); }

int Adopt(HANDLE handle) {
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
  if (fd < 0) CloseHandle(handle);
  return fd;
}

// The name in the code page the ANSI file calls use, as UTF-16.
bool WideName(const char* name, std::wstring* wide) {
  const int length = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, name, -1, nullptr, 0);
  if (length <= 1) return false;
  wide->assign(static_cast<std::size_t>(length), L'\0');
  if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, name, -1, &(*wide)[0], length) != length) return false;
  wide->resize(static_cast<std::size_t>(length - 1));
  return true;
}

NTSTATUS OpenBelow(HANDLE directory, const char* name, ACCESS_MASK access, ULONG share, ULONG options,
                   HANDLE* opened) {
  std::wstring wide;
  if (!WideName(name, &wide) || wide.size() > 32767) return kNameNotFound;
  UNICODE_STRING unicode;
  unicode.Buffer = &wide[0];
  unicode.Length = static_cast<USHORT>(wide.size() * sizeof(wchar_t));
  unicode.MaximumLength = unicode.Length;
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &unicode, OBJ_CASE_INSENSITIVE, directory, nullptr);
  IO_STATUS_BLOCK status;
  *opened = nullptr;
  return NtCreateFile(opened, access | SYNCHRONIZE, &attributes, &status, nullptr, 0, share, FILE_OPEN,
                      options | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
}

bool InformationOf(HANDLE handle, BY_HANDLE_FILE_INFORMATION* info) {
  return GetFileInformationByHandle(handle, info) != 0;
}

FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return {info.dwVolumeSerialNumber, (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
          info.nNumberOfLinks};
}

// What was opened must be the very entry the listing showed, and no reparse point: Wine
// follows a host's symbolic link even where it is asked not to, and then shows the target's
// number, not the link's.
bool IsTheListedEntry(HANDLE handle, const FileIdentity& expected, BY_HANDLE_FILE_INFORMATION* info) {
  return InformationOf(handle, info) && (info->dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 &&
         IdentityOf(*info) == expected;
}

int OpenRootWithHandles(const char* path) {
  if (path == nullptr) return -1;
  const HANDLE handle = CreateFileA(path, FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return -1;
  BY_HANDLE_FILE_INFORMATION info;
  if (!InformationOf(handle, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    CloseHandle(handle);
    return -1;
  }
  return Adopt(handle);
}

int OpenDirectoryWithHandles(int directory, const char* name, const FileIdentity& expected) {
  HANDLE handle = nullptr;
  if (OpenBelow(OsHandle(directory), name, FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES,
                FILE_SHARE_READ | FILE_SHARE_WRITE,
                FILE_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT | FILE_OPEN_FOR_BACKUP_INTENT, &handle) != 0) {
    return -1;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!IsTheListedEntry(handle, expected, &info)) {
    CloseHandle(handle);
    return -1;
  }
  return Adopt(handle);
}

// Names that the ANSI code page cannot spell are left out: no ANSI path can name them either.
bool AnsiName(const wchar_t* name, std::size_t length, std::string* ansi) {
  BOOL lossy = FALSE;
  const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name, static_cast<int>(length), nullptr, 0, nullptr,
                                    &lossy);
  if (n <= 0 || lossy) return false;
  ansi->assign(static_cast<std::size_t>(n), '\0');
  return WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name, static_cast<int>(length), &(*ansi)[0], n, nullptr,
                             &lossy) == n &&
         !lossy;
}

bool ListWithHandles(int directory, std::vector<HeldEntry>* entries) {
  entries->clear();
  const HANDLE handle = OsHandle(directory);
  BY_HANDLE_FILE_INFORMATION self;
  if (!InformationOf(handle, &self)) return false;
  std::vector<unsigned char> buffer(64 * 1024);
  FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
  for (;;) {
    if (!GetFileInformationByHandleEx(handle, kind, buffer.data(), static_cast<DWORD>(buffer.size()))) {
      return GetLastError() == ERROR_NO_MORE_FILES;
    }
    kind = FileIdBothDirectoryInfo;
    std::size_t at = 0;
    for (;;) {
      const auto* info = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer.data() + at);
      const std::size_t length = info->FileNameLength / sizeof(wchar_t);
      std::string name;
      const bool dots = (length == 1 && info->FileName[0] == L'.') ||
                        (length == 2 && info->FileName[0] == L'.' && info->FileName[1] == L'.');
      if (!dots && AnsiName(info->FileName, length, &name) && name.size() < 260) {
        EntryKind entryKind = EntryKind::kFile;
        if ((info->FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
          entryKind = EntryKind::kLink;
        } else if ((info->FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
          entryKind = EntryKind::kDirectory;
        } else if ((info->FileAttributes & FILE_ATTRIBUTE_DEVICE) != 0) {
          entryKind = EntryKind::kOther;
        }
        // The listing does not count a file's names; 1 until the file itself is asked.
        entries->push_back({name, entryKind,
                            {self.dwVolumeSerialNumber, static_cast<unsigned long long>(info->FileId.QuadPart), 1}});
      }
      if (info->NextEntryOffset == 0) break;
      at += info->NextEntryOffset;
    }
  }
}

int OpenFileWithHandles(int directory, const char* name, int* error) {
  HANDLE handle = nullptr;
  const NTSTATUS status = OpenBelow(OsHandle(directory), name, GENERIC_READ, FILE_SHARE_READ,
                                    FILE_NON_DIRECTORY_FILE | FILE_RANDOM_ACCESS, &handle);
  if (status != 0) {
    if (status == kNameNotFound || status == kPathNotFound || status == kNoSuchFile) {
      *error = kErrNoEntry;
    } else if (status == kIsADirectory || status == kNotADirectory) {
      *error = kErrInvalid;
    } else {
      *error = kErrAccess;
    }
    return -1;
  }
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    *error = kErrInvalid;
    return -1;
  }
  const int fd = Adopt(handle);
  if (fd < 0) *error = kErrNoMemory;
  return fd;
}

bool RemoveWithHandles(int directory, const char* name, const FileIdentity& expected) {
  HANDLE handle = nullptr;
  if (OpenBelow(OsHandle(directory), name, DELETE | FILE_READ_ATTRIBUTES,
                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT, &handle) != 0) {
    return false;
  }
  BY_HANDLE_FILE_INFORMATION info;
  bool deleted = false;
  // DeleteFileA refuses a read-only file; so does this. And only a file on a disk is deleted:
  // Wine opens a host's link to a device as the device.
  if (GetFileType(handle) == FILE_TYPE_DISK && IsTheListedEntry(handle, expected, &info) &&
      (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) == 0) {
    FILE_DISPOSITION_INFO disposition;
    disposition.DeleteFile = TRUE;
    deleted = SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition) != 0;
  }
  CloseHandle(handle);
  return deleted;
}

void CloseWithHandles(int directory) { _close(directory); }

const DirectoryCalls kHandleCalls = {OpenRootWithHandles, OpenDirectoryWithHandles, ListWithHandles,
                                     OpenFileWithHandles, RemoveWithHandles,        CloseWithHandles};

}  // namespace

const DirectoryCalls& SystemDirectoryCalls() { return kHandleCalls; }

}  // namespace plat
