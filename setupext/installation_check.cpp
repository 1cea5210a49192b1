#include "setupext/installation_check.h"

#include <string>

#include "common/locator.h"
#include "platform/ascii.h"
#include "platform/directory_tree.h"
#include "platform/files.h"
#include "setupext/builtin_manifests.h"
#include "setupext/retirement.h"

namespace {

// A file every release of the package leaves in BIN: a main program of either line, the DDE
// server, or the marker file.
bool IsPackageProgram(const std::string& name) {
  if (plat::EqualIgnoringCase(name.c_str(), kMarkerFile) || plat::EqualIgnoringCase(name.c_str(), kDdeServerExecutable)) {
    return true;
  }
  for (const auto& line : kVersionTable) {
    for (const VersionCell& cell : line) {
      if (plat::EqualIgnoringCase(name.c_str(), cell.mainExecutable)) return true;
    }
  }
  return false;
}

}  // namespace

InstallationState ExamineInstallation(const char* directory) {
  if (directory == nullptr || directory[0] == '\0') return InstallationState::kNothing;
  if (IsQuorvexInstalledIn(directory) != 0) return InstallationState::kInstalled;
  const std::string bin = InstallationBase(directory) + "BIN";
  // BIN itself may be a link the user made: followed, as the locator follows it.
  plat::DirectoryTree tree(bin);
  plat::DirectoryTree::Reach reach = plat::DirectoryTree::Reach::kFound;
  const std::vector<plat::HeldEntry>* entries = tree.Entries("", &reach);
  if (entries == nullptr) {
    // Not there at all is a new installation's place; there but closed is not known.
    return plat::IsDirectory(bin.c_str()) ? InstallationState::kUnreadable : InstallationState::kNothing;
  }
  for (const plat::HeldEntry& entry : *entries) {
    if (entry.kind != plat::EntryKind::kDirectory && IsPackageProgram(entry.name)) {
      return InstallationState::kUnconfirmed;
    }
  }
  return InstallationState::kNothing;
}
