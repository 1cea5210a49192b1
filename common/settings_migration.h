// Carrying the user's settings from the product INI files of older versions, in the Windows
// directory, into the new version's INI file.
#pragma once

// The product INI files of the four versions, oldest first; the search ranges index them.
extern const char* const kVersionIniFiles[4];

// The key-list buffer's size: one section's key names at a time.
constexpr unsigned long kKeyListSize = 20000;

// Copies section, key by key, from the newest file of versionFiles[first] down to
// versionFiles[last] that has keys in it, into targetSection (section when null) of the file
// at targetPath. keyList is a buffer of kKeyListSize bytes. Values longer than 149 characters
// are cut to 149. 1 when a file had the section, 0 when none in the range had it. *written, when
// given, is set false when a write of the section did not reach the target.
int CarryIniSection(const char* targetPath, const char* section, char* keyList, const char* const* versionFiles,
                    int first, int last, const char* targetSection, bool* written = nullptr);

// DoUpdate's body: writes directory's "QV400.INI" from the older versions' files. A directory
// whose target path would not fit 151 characters is refused: nothing is written anywhere. True
// when every section found reached the target.
bool UpdateSettings(const char* directory);
