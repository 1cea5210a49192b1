// What touches more than the description's text: reading it from the medium, and matching a
// cabinet's names against it (names from a cabinet are shown escaped). The text itself is read
// in install_description.cpp, which the build's script maker uses alone.
#include <map>

#include "platform/files.h"
#include "setupext/manifest_walk.h"
#include "standins/install_description.h"

bool NamesMatch(const std::vector<std::string>& names, const std::vector<std::string>& expected, std::string* fault) {
  std::map<std::string, int> left;
  for (const std::string& name : expected) ++left[FoldedName(name)];
  for (const std::string& name : names) {
    auto it = left.find(FoldedName(name));
    if (it == left.end()) {
      if (fault != nullptr) *fault = "damaged: it holds " + Printable(name) + ", which the setup script does not list for it";
      return false;
    }
    if (--it->second < 0) {
      if (fault != nullptr) *fault = "damaged: it holds " + Printable(name) + " twice";
      return false;
    }
  }
  for (const std::string& name : expected) {
    if (left[FoldedName(name)] > 0) {
      if (fault != nullptr) *fault = "damaged: it lacks " + name;
      return false;
    }
  }
  return true;
}

bool ReadInstallDescription(const char* path, InstallDescription* out, std::string* fault) {
  const plat::FileCalls& io = plat::Files();
  int error = 0;
  const int fd = io.open(path, plat::OpenMode::kReadBinary, &error);
  if (fd < 0) {
    if (fault != nullptr) *fault = std::string("cannot read ") + path;
    return false;
  }
  std::string text;
  char buffer[4096];
  for (int n; (n = io.read(fd, buffer, sizeof buffer, &error)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(n));
    if (text.size() > (1u << 20)) break;  // a description is a few kilobytes
  }
  io.close(fd);
  return ParseInstallDescription(text, out, fault);
}

bool CheckCabinetForDescription(const InstallDescription& description, const std::string& path,
                                std::vector<CabinetFile>* files, std::string* fault) {
  const std::size_t cut = path.find_last_of("\\/");
  const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
  return CheckCabinet(path.c_str(), files, fault) &&
         NamesMatch(NamesOf(*files), ExpectedCabinetNames(description, name), fault);
}
