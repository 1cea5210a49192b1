// A section's key names, read from a profile file as a list that is safe to walk.
#pragma once

// Lists the key names of section in fileName into buffer (size bytes): each name ended by a
// zero, the list by an empty name, always inside the buffer. When the section has no keys, the
// list holds defaultValue as its one name. A list that does not fit is cut by the platform,
// which then leaves the buffer's last byte unwritten and may cut the last name short: that name
// is kept only when a key of that very name exists, so a walk never meets a key that is not
// there. Returns where the list's empty name lies (0 for an empty list).
unsigned long ReadKeyList(const char* section, const char* defaultValue, char* buffer, unsigned long size,
                          const char* fileName);

// True when section holds a key of that very name (whatever its value, empty too).
bool KeyExists(const char* section, const char* key, const char* fileName);

// The name after key in such a list; an empty name ends the list.
const char* NextKey(const char* key);
