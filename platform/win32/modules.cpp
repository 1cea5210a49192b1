#include "platform/modules.h"

#include <windows.h>

namespace plat {

bool IsModuleLoaded(const char* name) { return GetModuleHandleA(name) != nullptr; }

int LoadOwnString(const OwnStringTable&, unsigned id, char* buffer, int size) {
  // The module that holds this very function: the library, when it is linked into one.
  HMODULE self = nullptr;
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCSTR>(&LoadOwnString), &self)) {
    return 0;
  }
  return LoadStringA(self, id, buffer, size);
}

void* LoadModule(const char* path) { return LoadLibraryA(path); }

void* ModuleExport(void* module, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

void UnloadModule(void* module) { FreeLibrary(static_cast<HMODULE>(module)); }

}  // namespace plat
