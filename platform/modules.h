// Modules of the calling process, and the string table of the library itself.
#pragma once

namespace plat {

// GetModuleHandleA: true when a module of that name is loaded in this process. A name without
// an extension gets ".DLL"; names compare without regard to letter case.
bool IsModuleLoaded(const char* name);

// A string table that a library carries; its Windows build has the same table, from the same
// source, among its resources.
struct OwnString {
  unsigned id;
  const char* text;
};
struct OwnStringTable {
  const OwnString* strings;
  unsigned count;
};

// LoadStringA on the module this code is linked into (never the host program): copies the
// string with that id, cut to size - 1 characters, into buffer; the number of characters
// copied, or 0 when there is no such string. On Windows the module's string resources are read;
// elsewhere table, which holds the same strings.
int LoadOwnString(const OwnStringTable& table, unsigned id, char* buffer, int size);

// LoadLibraryA / GetProcAddress / FreeLibrary. A bare file name is looked for beside the
// program first, as Windows does; null when it cannot be loaded or has no such export.
void* LoadModule(const char* path);
void* ModuleExport(void* module, const char* name);
void UnloadModule(void* module);

}  // namespace plat
