// The private-profile (INI file) functions, with the Windows behaviours the system relies on:
// a bare file name lives in the Windows directory, names match without regard to letter case,
// a null key lists a section's keys and a null section lists the sections.
#pragma once

namespace plat {

// GetPrivateProfileStringA.
unsigned long GetProfileValue(const char* section, const char* key, const char* defaultValue,
                              char* buffer, unsigned long size, const char* fileName);

// WritePrivateProfileStringA: a null value deletes the key, a null key the section.
bool WriteProfileValue(const char* section, const char* key, const char* value, const char* fileName);

// The writes to one file made while the object lives reach the file together, when it ends: on
// Linux as one rewrite (a temporary file renamed over the old one), so that the file is either
// as it was or has every write, whatever happens to the process; reads meanwhile see the writes
// made, and results and bytes are those of the same writes made one by one (but for a rewrite
// that fails only at the end, on a disk filled meanwhile: the file then stays as it was). One
// batch at a time: one opened while another is open does nothing. On Windows the writes go to a
// copy of the file beside it, made and written by Windows' own profile functions, which replaces
// the file in one step at the end; a read-only file, a link or a file with other names is
// written in place instead, each write at once, as WritePrivateProfileStringA does.
class ProfileWriteBatch {
 public:
  explicit ProfileWriteBatch(const char* fileName);
  ~ProfileWriteBatch();
  ProfileWriteBatch(const ProfileWriteBatch&) = delete;
  ProfileWriteBatch& operator=(const ProfileWriteBatch&) = delete;

 private:
  bool m_owner = false;
};

// GetWindowsDirectoryA: where a bare profile name lives ("C:\WINDOWS"); false when it does not
// fit size bytes.
bool WindowsDirectory(char* buffer, unsigned size);

// GetLastError / SetLastError(0) for the calls above.
unsigned long LastError();
void ClearLastError();

}  // namespace plat
