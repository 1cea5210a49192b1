/*
 * Maps Windows module calls onto the host's dynamic loader: a loaded check compares base names,
 * ignoring case, across the loaded objects, and a load looks for a bare name beside the program or
 * resolves a path through the machine's drives.
 */
#include "platform/modules.h"

#include <dlfcn.h>
#include <limits.h>
#include <link.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/ascii.h"
#include "platform/posix/machine.h"

namespace plat {

namespace {

struct Lookup {
  std::string wanted;
  bool found;
};

// Called by dl_iterate_phdr for each loaded object, and a nonzero return stops the walk; objects
// without a name, such as the main program, are skipped.
int CompareModule(struct dl_phdr_info* info, size_t, void* data) {
  Lookup* lookup = static_cast<Lookup*>(data);
  const char* path = info->dlpi_name;
  if (path == nullptr || path[0] == '\0') return 0;
  const char* slash = std::strrchr(path, '/');
  const char* base = slash != nullptr ? slash + 1 : path;
  if (EqualIgnoringCase(base, lookup->wanted.c_str())) {
    lookup->found = true;
    return 1;
  }
  return 0;
}

}  // namespace

bool IsModuleLoaded(const char* name) {
  Lookup lookup{name, false};
  const char* slash = std::strrchr(name, '\\');
  if (slash != nullptr) lookup.wanted = slash + 1;
  // A name without an extension gets the default one: "C:\LIB\foo" becomes "foo.DLL", which
  // matches a loaded "foo.dll".
  if (lookup.wanted.find('.') == std::string::npos) lookup.wanted += ".DLL";
  dl_iterate_phdr(CompareModule, &lookup);
  return lookup.found;
}

void* LoadModule(const char* path) {
  std::string host;
  if (std::strpbrk(path, "\\/:") == nullptr) {
    // Beside the program first, as Windows looks for a bare name.
    std::string dir = posix::OwnExecutable();
    if (!dir.empty()) {
      dir.erase(dir.rfind('/'));
      const std::string found = posix::FindNameInDirectory(dir, path);
      if (!found.empty()) host = dir + "/" + found;
    }
  } else if (!posix::HostPath(path, &host)) {
    return nullptr;
  }
  return dlopen(host.empty() ? path : host.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* ModuleExport(void* module, const char* name) { return dlsym(module, name); }

void UnloadModule(void* module) { dlclose(module); }

}  // namespace plat
