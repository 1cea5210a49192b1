#include "setupext/installation_check.h"

#include <string>

#include "common/locator.h"
#include "platform/ascii.h"
#include "platform/directory_tree.h"
#include "platform/files.h"
#include "setupext/builtin_manifests.h"
#include "setupext/retirement.h"

namespace {

// A program only the releases that name themselves in QV400.INI leave in BIN (version 3 and
// the one being installed, of either line), or the marker file: with it there, a QV400.INI that
// names no installation has lost its settings. Older releases never wrote QV400.INI: their
// directories take a new installation beside them, as they always did.
bool IsProgramNamedInSettings(const std::string& name) {
  if (plat::EqualIgnoringCase(name.c_str(), kMarkerFile)) return true;
  for (const auto& line : kVersionTable) {
    for (int version = kCurrentVersion - 1; version <= kCurrentVersion; ++version) {
      if (plat::EqualIgnoringCase(name.c_str(), line[version].mainExecutable)) return true;
    }
  }
  return false;
}

}  // namespace

InstallationState ExamineInstallation(const char* directory) {
  if (directory == nullptr || directory[0] == '\0') return InstallationState::kNothing;
  if (IsQuorvexInstalledIn(directory) != 0) return InstallationState::kInstalled;
  const std::string base = InstallationBase(directory);
  // Not there at all is a new installation's place; there but closed is not known.
  if (!plat::PathExists(base.substr(0, base.size() - 1).c_str())) return InstallationState::kNothing;
  plat::DirectoryTree installation(base);
  const plat::DirectoryTree::Place bin = installation.Find("BIN");
  if (bin.reach == plat::DirectoryTree::Reach::kMissing) return InstallationState::kNothing;
  if (bin.reach == plat::DirectoryTree::Reach::kUnreadable || bin.reach == plat::DirectoryTree::Reach::kAmbiguous) {
    return InstallationState::kUnreadable;
  }
  // BIN itself may be a link the user made: followed, as the locator follows it.
  plat::DirectoryTree tree(base + "BIN");
  plat::DirectoryTree::Reach reach = plat::DirectoryTree::Reach::kFound;
  const std::vector<plat::HeldEntry>* entries = tree.Entries("", &reach);
  if (entries == nullptr) {
    return plat::IsDirectory((base + "BIN").c_str()) ? InstallationState::kUnreadable : InstallationState::kNothing;
  }
  for (const plat::HeldEntry& entry : *entries) {
    if (entry.kind != plat::EntryKind::kDirectory && IsProgramNamedInSettings(entry.name)) {
      return InstallationState::kUnconfirmed;
    }
  }
  return InstallationState::kNothing;
}
