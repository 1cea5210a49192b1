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

// GetLastError / SetLastError(0) for the calls above.
unsigned long LastError();
void ClearLastError();

}  // namespace plat
