#include "setupext/retirement.h"

#include <cstring>
#include <map>

#include "common/file_utils.h"
#include "common/product_ini.h"
#include "platform/directory.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "setupext/image_reader.h"

namespace {

bool ProgramPath(char* out, std::size_t size, const char* installDir, const char* exeName) {
  char bin[plat::kPathSize];
  return JoinPath(bin, sizeof bin, installDir, "BIN\\") && JoinPath(out, size, bin, exeName);
}

bool IsPresentInBin(const char* installDir, const char* exeName) {
  char path[plat::kPathSize];
  return ProgramPath(path, sizeof path, installDir, exeName) && plat::PathExists(path) && !plat::IsDirectory(path);
}

// Whether a directory between the installation directory and the file is a link (a symbolic
// link, a junction): deleting through it would delete outside the installation.
class LinkCheck {
 public:
  explicit LinkCheck(const char* installDir) {
    char prefix[plat::kPathSize];
    m_prefixLength = JoinPath(prefix, sizeof prefix, installDir, "") ? std::strlen(prefix) : 0;
  }
  bool ReachedThroughLink(const std::string& path) {
    for (std::size_t i = m_prefixLength; i < path.size(); ++i) {
      if (path[i] != '\\') continue;
      const std::string directory = path.substr(0, i);
      auto known = m_links.find(directory);
      if (known == m_links.end()) known = m_links.emplace(directory, plat::IsLinkName(directory.c_str())).first;
      if (known->second) return true;
    }
    return false;
  }

 private:
  std::size_t m_prefixLength;
  std::map<std::string, bool, FileReferenceSet::FoldedLess> m_links;
};

}  // namespace

ManifestSource ApplyManifest(FileReferenceSet& set, const char* installDir, const char* exeName,
                             CountDirection direction, std::vector<PassedOverEntry>* passedOver, int* builtIn) {
  char path[plat::kPathSize];
  if (!ProgramPath(path, sizeof path, installDir, exeName)) return ManifestSource::kNone;
  const std::vector<unsigned char> resource = ReadManifestResource(path);
  if (!resource.empty()) {
    // An executable that carries its manifest does not count itself.
    WalkManifest(set, installDir, resource.data(), resource.size(), direction, passedOver);
    return ManifestSource::kResource;
  }
  const BuiltInManifest* manifest = FindBuiltInManifest(exeName);
  if (manifest == nullptr) return ManifestSource::kNone;
  WalkManifest(set, installDir, reinterpret_cast<const unsigned char*>(manifest->bytes), manifest->size, direction,
               passedOver);
  set.Count(path, direction);
  if (builtIn != nullptr) *builtIn = manifest->number;
  return ManifestSource::kBuiltIn;
}

RetirementPlan PlanRetirement(const char* installDir) {
  RetirementPlan plan;
  // Without a directory every path would be taken from wherever the process stands.
  if (installDir == nullptr || installDir[0] == '\0') return plan;
  FileReferenceSet set;

  char pattern[plat::kPathSize];
  if (JoinPath(pattern, sizeof pattern, installDir, "BIN\\*.exe")) {
    plat::DirectoryListing listing(pattern);
    plat::DirectoryEntry entry;
    while (listing.Next(&entry)) {
      if (entry.directory) continue;
      CountedProgram program = {entry.name, ManifestSource::kNone, 0};
      program.source = ApplyManifest(set, installDir, entry.name, CountDirection::kUp, &plan.passedOver, &program.builtIn);
      plan.programs.push_back(program);
    }
  }

  // One line at a time, and nothing deleted before both are counted: a file that a retired
  // version of one line and a remaining program of the other both list stays.
  std::vector<std::string> retiredPrograms;
  for (int line = 0; line < kProductLines; ++line) {
    const VersionCell& current = kVersionTable[line][kCurrentVersion];
    if (!IsPresentInBin(installDir, current.mainExecutable)) continue;
    plan.lineTakesPart[line] = true;
    for (int index = 0; index < kCurrentVersion; ++index) {
      const VersionCell& old = kVersionTable[line][index];
      if (!IsPresentInBin(installDir, old.mainExecutable)) continue;
      ApplyManifest(set, installDir, old.mainExecutable, CountDirection::kDown);
      plan.retired[line].push_back(index);
      plan.appletChanges.push_back({old.appletKey, ""});
      char path[plat::kPathSize];
      if (ProgramPath(path, sizeof path, installDir, old.mainExecutable)) retiredPrograms.push_back(path);
    }
    plan.appletChanges.push_back({current.appletKey, current.appletValue});
  }

  // The retired main executables go last: a clean-up cut short finds them again next time and
  // retires the same versions.
  LinkCheck links(installDir);
  FileReferenceSet::FoldedLess same;
  std::vector<std::string> lastOnes;
  for (const auto& [path, count] : set.Entries()) {
    if (count != 0) continue;
    if (links.ReachedThroughLink(path)) {
      plan.keptBehindLinks.push_back(path);
      continue;
    }
    bool retiredProgram = false;
    for (const std::string& program : retiredPrograms) {
      retiredProgram = retiredProgram || (!same(path, program) && !same(program, path));
    }
    (retiredProgram ? lastOnes : plan.deletions).push_back(path);
  }
  plan.deletions.insert(plan.deletions.end(), lastOnes.begin(), lastOnes.end());

  char knowbase[plat::kPathSize];
  if (JoinPath(knowbase, sizeof knowbase, installDir, "KNOWBASE\\")) {
    for (const char* name : kKnowledgeBaseFiles) {
      char path[plat::kPathSize];
      if (JoinPath(path, sizeof path, knowbase, name)) plan.knowledgeBase.push_back(path);
    }
  }
  return plan;
}

void ApplyRetirement(const RetirementPlan& plan) {
  {
    plat::ProfileWriteBatch batch(kCurrentIni);
    for (const AppletChange& change : plan.appletChanges) {
      plat::WriteProfileValue(kAppletsSection, change.key.c_str(), change.value.empty() ? nullptr : change.value.c_str(),
                              kCurrentIni);
    }
  }
  for (const std::string& path : plan.deletions) plat::DeleteFileAt(path.c_str());
  for (const std::string& path : plan.knowledgeBase) plat::DeleteFileAt(path.c_str());
}

void RetireOldVersions(const char* installDir) { ApplyRetirement(PlanRetirement(installDir)); }
