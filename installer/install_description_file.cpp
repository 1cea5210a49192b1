// What touches more than the description's text: reading it from the medium, and matching a
// cabinet's names against it (names from a cabinet are shown escaped). The text itself is read
// in install_description.cpp, which the build's script maker uses alone.
#include <map>

#include "installer/install_description.h"
#include "platform/ascii.h"
#include "platform/files.h"
#include "setupext/manifest_walk.h"
#include "support/paths.h"
#include "support/whole_file.h"

bool NamesMatch(const std::vector<std::string>& names, const std::vector<std::string>& expected, std::string* fault) {
  std::map<std::string, int> left;
  for (const std::string& name : expected) ++left[plat::FoldedName(name)];
  for (const std::string& name : names) {
    auto it = left.find(plat::FoldedName(name));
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
    if (left[plat::FoldedName(name)] > 0) {
      if (fault != nullptr) *fault = "damaged: it lacks " + Printable(name);
      return false;
    }
  }
  return true;
}

bool ReadInstallDescription(const char* path, InstallDescription* out, std::string* fault) {
  // A description is a few kilobytes; one of more than a megabyte is no description.
  const auto text = support::ReadWholeFile(path, 1u << 20, plat::CurrentFileCalls());
  if (!text) {
    if (fault != nullptr) *fault = std::string("cannot read ") + path;
    return false;
  }
  return ParseInstallDescription(*text, out, fault);
}

bool CheckCabinetForDescription(const InstallDescription& description, const std::string& path,
                                std::vector<CabinetFile>* files, std::string* fault) {
  return CheckCabinet(path.c_str(), files, fault) &&
         NamesMatch(NamesOf(*files), ExpectedCabinetNames(description, support::BaseName(path)), fault);
}
