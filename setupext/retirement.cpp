#include "setupext/retirement.h"

#include <algorithm>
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

namespace {

// What step 1 counted for one program, so that its count-down uses the same list.
struct CountedList {
  std::vector<unsigned char> resource;
  const BuiltInManifest* builtIn = nullptr;
};

void CountList(FileReferenceSet& set, const char* installDir, const char* programPath, const CountedList& list,
               CountDirection direction) {
  if (!list.resource.empty()) {
    WalkManifest(set, installDir, list.resource.data(), list.resource.size(), direction);
  } else if (list.builtIn != nullptr) {
    WalkManifest(set, installDir, reinterpret_cast<const unsigned char*>(list.builtIn->bytes), list.builtIn->size,
                 direction);
    set.Count(programPath, direction);
  }
}

// A program with a manifest of its own or a built-in one: it stays, whatever a retired manifest
// lists. One without (an old release's helper program) is a file like any other.
bool TakesPart(const CountedList& list) { return !list.resource.empty() || list.builtIn != nullptr; }

bool IdentityOf(const std::string& path, plat::FileIdentity* id) {
  const plat::FileCalls& io = plat::Files();
  int error = 0;
  const int handle = io.open(path.c_str(), plat::OpenMode::kReadBinary, &error);
  if (handle < 0) return false;
  const bool known = io.identity(handle, id);
  io.close(handle);
  return known;
}

}  // namespace

RetirementPlan PlanRetirement(const char* installDir) {
  RetirementPlan plan;
  // Without a directory every path would be taken from wherever the process stands.
  if (installDir == nullptr || installDir[0] == '\0') return plan;
  FileReferenceSet set;

  // 1. What is installed: every program in BIN counts up what it needs.
  std::map<std::string, CountedList, FileReferenceSet::FoldedLess> counted;  // by program path
  // Programs whose manifest names something that is no file inside the installation: path, name.
  std::vector<std::pair<std::string, std::string>> unsure;
  char pattern[plat::kPathSize];
  if (JoinPath(pattern, sizeof pattern, installDir, "BIN\\*.exe")) {
    plat::DirectoryListing listing(pattern);
    plat::DirectoryEntry entry;
    while (listing.Next(&entry)) {
      char path[plat::kPathSize];
      if (entry.directory || !ProgramPath(path, sizeof path, installDir, entry.name)) continue;
      CountedList list;
      list.resource = ReadManifestResource(path);
      if (list.resource.empty()) list.builtIn = FindBuiltInManifest(entry.name);
      CountedProgram program = {entry.name, ManifestSource::kNone, 0};
      if (!list.resource.empty()) {
        program.source = ManifestSource::kResource;
        std::vector<PassedOverEntry> passedOver;
        WalkManifest(set, installDir, list.resource.data(), list.resource.size(), CountDirection::kUp, &passedOver);
        if (!passedOver.empty()) unsure.push_back({path, entry.name});
        for (PassedOverEntry& passed : passedOver) {
          if (plan.passedOver.size() < kMostPassedOver) plan.passedOver.push_back(std::move(passed));
        }
      } else if (list.builtIn != nullptr) {
        program.source = ManifestSource::kBuiltIn;
        program.builtIn = list.builtIn->number;
        CountList(set, installDir, path, list, CountDirection::kUp);
      }
      plan.programs.push_back(program);
      counted[path] = std::move(list);
    }
  }

  // 2. and 3. One line at a time, and nothing deleted before both are counted: a file that a
  // retired version of one line and a remaining program of the other both list stays.
  std::vector<std::string> retiredPrograms;
  for (int line = 0; line < kProductLines; ++line) {
    const VersionCell& current = kVersionTable[line][kCurrentVersion];
    if (!IsPresentInBin(installDir, current.mainExecutable)) continue;
    plan.lineTakesPart[line] = true;
    char currentPath[plat::kPathSize];
    if (ProgramPath(currentPath, sizeof currentPath, installDir, current.mainExecutable)) {
      const auto found = counted.find(currentPath);
      if ((found == counted.end() || !TakesPart(found->second)) && plan.deletionsWithheld.empty()) {
        plan.deletionsWithheld = std::string(current.mainExecutable) +
                                 " gives no manifest (it cannot be read, or carries none): what it needs is unknown";
      }
    }
    for (int index = 0; index < kCurrentVersion; ++index) {
      const VersionCell& old = kVersionTable[line][index];
      char path[plat::kPathSize];
      if (!IsPresentInBin(installDir, old.mainExecutable) ||
          !ProgramPath(path, sizeof path, installDir, old.mainExecutable)) {
        continue;
      }
      const auto found = counted.find(path);
      if (found != counted.end()) {
        CountList(set, installDir, path, found->second, CountDirection::kDown);
      } else {
        ApplyManifest(set, installDir, old.mainExecutable, CountDirection::kDown);
      }
      plan.retired[line].push_back(index);
      plan.appletChanges.push_back({old.appletKey, ""});
      retiredPrograms.push_back(path);
    }
    plan.appletChanges.push_back({current.appletKey, current.appletValue});
  }

  FileReferenceSet::FoldedLess less;
  auto same = [&](const std::string& a, const std::string& b) { return !less(a, b) && !less(b, a); };
  auto isRetired = [&](const std::string& path) {
    for (const std::string& program : retiredPrograms) {
      if (same(path, program)) return true;
    }
    return false;
  };

  // A remaining program whose manifest is damaged needs what the damaged entries meant: unknown.
  for (const auto& program : unsure) {
    if (plan.deletionsWithheld.empty() && !isRetired(program.first)) {
      plan.deletionsWithheld =
          program.second + "'s manifest names what is no file inside the installation: what it needs is unknown";
    }
  }

  // 4. The sweep, worked out: what no remaining program needs. A program with a manifest that
  // stays in BIN is never deleted, whatever a retired manifest lists; nor is a file that is
  // another name of one a remaining program needs; nor anything reached through a link.
  LinkCheck links(installDir);
  std::vector<plat::FileIdentity> needed;
  bool neededKnown = false;
  std::vector<std::string> lastOnes;
  for (const auto& [path, count] : set.Entries()) {
    if (count != 0) continue;
    if (links.ReachedThroughLink(path)) {
      plan.keptBehindLinks.push_back(path);
      continue;
    }
    const bool retiredProgram = isRetired(path);
    const auto program = counted.find(path);
    if (!retiredProgram && program != counted.end() && TakesPart(program->second)) {
      plan.keptInUse.push_back(path);
      continue;
    }
    plat::FileIdentity id{};
    if (IdentityOf(path, &id)) {
      if (!neededKnown) {
        for (const auto& [other, otherCount] : set.Entries()) {
          plat::FileIdentity otherId{};
          if (otherCount != 0 && IdentityOf(other, &otherId)) needed.push_back(otherId);
        }
        for (const auto& [other, list] : counted) {
          plat::FileIdentity programId{};
          if (TakesPart(list) && !isRetired(other) && IdentityOf(other, &programId)) needed.push_back(programId);
        }
        neededKnown = true;
      }
      if (std::find(needed.begin(), needed.end(), id) != needed.end()) {
        plan.keptInUse.push_back(path);
        continue;
      }
    }
    // The retired main executables go last: a clean-up cut short finds them again next time
    // and retires the same versions.
    (retiredProgram ? lastOnes : plan.deletions).push_back(path);
  }
  plan.deletions.insert(plan.deletions.end(), lastOnes.begin(), lastOnes.end());
  if (!plan.deletionsWithheld.empty()) plan.withheld.swap(plan.deletions);

  // 6. The knowledge-base files, unless a link leads to them.
  char knowbase[plat::kPathSize];
  if (JoinPath(knowbase, sizeof knowbase, installDir, "KNOWBASE\\")) {
    for (const char* name : kKnowledgeBaseFiles) {
      char path[plat::kPathSize];
      if (!JoinPath(path, sizeof path, knowbase, name)) continue;
      (links.ReachedThroughLink(path) ? plan.keptBehindLinks : plan.knowledgeBase).push_back(path);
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
