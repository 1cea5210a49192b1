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

// The writes to one file made while the object lives reach the file together, when it ends.
// Reads meanwhile see the writes made, and results and bytes are those of the same writes made
// one by one. One batch at a time: one opened while another is open does nothing, and writes go
// on as without it. Whole or not at all, whatever happens to the process, but for the Windows
// exceptions below:
// - Linux: the batch is one rewrite, a temporary file beside the file (or beside the file a link
//   leads to) renamed over it. A write the rewrite could not carry (a read-only file, a directory
//   that cannot be written) is refused when it is made.
// - Windows: the writes go to a copy beside the file, made by Windows' own profile functions,
//   which is flushed and takes the file's name in one step at the end. But a read-only file, a
//   link, or a file whose copy cannot be made is written in place, each write at once, as
//   WritePrivateProfileStringA does: there a killed process may leave some of the writes.
class ProfileWriteBatch {
 public:
  explicit ProfileWriteBatch(const char* fileName);
  // Ends the batch (the destructor ends one not ended, without telling): true when the writes
  // reached the file or there was none to carry; false when it could not be replaced (a disk
  // filled meanwhile), and the file is then as it was.
  bool End();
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
// Whether LastError() after a read says the file is there but could not be read (no permission,
// a sharing violation, an I/O error), as against absent.
bool IsUnreadableFileError(unsigned long error);

}  // namespace plat
