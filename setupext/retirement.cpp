#include "setupext/retirement.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "common/file_utils.h"
#include "common/product_ini.h"
#include "platform/ascii.h"
#include "platform/directory_tree.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/wildcard.h"
#include "setupext/image_reader.h"

namespace {

const char kBin[] = "BIN\\";
const char kKnowbase[] = "KNOWBASE\\";

// What a path of the clean-up is relative to the installation directory; false for one that
// does not begin with it (none does: every path is built from it).
bool RelativeTo(const std::string& base, const std::string& path, std::string* relative) {
  if (path.size() <= base.size() || path.compare(0, base.size(), base) != 0) return false;
  *relative = path.substr(base.size());
  return true;
}

// What counting up counted for one program, so that its count-down uses the same list.
struct CountedList {
  std::vector<unsigned char> resource;  // kept only while it may be counted down again
  bool fromResource = false;
  const BuiltInManifest* builtIn = nullptr;
};

void CountList(FileReferenceSet& set, const char* installDir, const std::string& programPath,
               const CountedList& list, CountDirection direction, std::vector<PassedOverEntry>* passedOver = nullptr) {
  if (list.fromResource) {
    // An executable that carries its manifest does not count itself.
    WalkManifest(set, installDir, list.resource.data(), list.resource.size(), direction, passedOver);
  } else if (list.builtIn != nullptr) {
    WalkManifest(set, installDir, reinterpret_cast<const unsigned char*>(list.builtIn->bytes), list.builtIn->size,
                 direction, passedOver);
    set.Count(programPath, direction);
  }
}

bool TakesPart(const CountedList& list) { return list.fromResource || list.builtIn != nullptr; }

// The main program's version index (0 to kCurrentVersion) in either line, or -1.
int VersionOf(const std::string& name) {
  for (int line = 0; line < kProductLines; ++line) {
    for (int index = 0; index < kVersions; ++index) {
      if (plat::CompareNames(name, kVersionTable[line][index].mainExecutable) == 0) return index;
    }
  }
  return -1;
}

// Reads a program of BIN through the tree: its manifest, none, or unknown because the file is
// there but cannot be read.
ManifestRead ReadProgram(plat::DirectoryTree& tree, const std::string& name, const std::string& path) {
  int error = 0;
  const int handle = tree.OpenFile(kBin + name, &error);
  if (handle < 0) {
    // Gone meanwhile, or no regular file (a FIFO, a device, a directory behind a link): no
    // program, and nothing it could need.
    const bool noFile = error == plat::kErrNoEntry || error == plat::kErrInvalid;
    return {noFile ? ManifestRead::kNone : ManifestRead::kUnreadable, {}};
  }
  CImageResources image(handle, path.c_str());
  return ReadManifest(image);
}

// Where the plan keeps a file that no remaining program needs but that is not deleted for how it
// is reached; null when nothing stands in the way.
std::vector<std::string>* KeptFor(RetirementPlan& plan, plat::DirectoryTree::Reach reach) {
  switch (reach) {
    case plat::DirectoryTree::Reach::kThroughLink:
      return &plan.keptBehindLinks;
    case plat::DirectoryTree::Reach::kAmbiguous:
    case plat::DirectoryTree::Reach::kUnreadable:
      return &plan.keptUnreachable;
    case plat::DirectoryTree::Reach::kFound:
    case plat::DirectoryTree::Reach::kMissing:
      break;
  }
  return nullptr;
}

// Counts up the manifest of BIN\name, read once through the tree: its manifest resource, or else
// its built-in manifest together with its own path; else nothing. The list counted, so that a
// retired version is counted down by the same, and what the plan shows of the program.
CountedProgram ApplyManifest(FileReferenceSet& set, plat::DirectoryTree& tree, const char* installDir,
                             const std::string& name, const std::string& path, CountedList* list,
                             std::vector<PassedOverEntry>* passedOver) {
  CountedProgram program = {name, ManifestSource::kNone, 0};
  const ManifestRead read = ReadProgram(tree, name, path);
  if (read.status == ManifestRead::kFound) {
    list->resource = read.bytes;
    list->fromResource = true;
    program.source = ManifestSource::kResource;
  } else {
    // A program that gives no manifest, or cannot be read, falls back to its built-in one.
    list->builtIn = FindBuiltInManifest(name.c_str());
    if (list->builtIn != nullptr) {
      program.source = ManifestSource::kBuiltIn;
      program.builtIn = list->builtIn->number;
    } else if (read.status == ManifestRead::kUnreadable) {
      program.source = ManifestSource::kUnreadable;
    }
  }
  CountList(set, installDir, path, *list, CountDirection::kUp, passedOver);
  return program;
}

// What the steps of the plan hand on to the ones after them.
struct Counts {
  FileReferenceSet set;
  std::map<std::string, CountedList, FileReferenceSet::FoldedLess> counted;  // by program path
  std::vector<std::string> unreadable;                                       // by program name
  std::set<std::string, FileReferenceSet::FoldedLess> retiredPrograms;       // by program path
};

// What is installed: every program the listing of BIN shows counts up what it needs, read once.
// A name that comes and goes later on changes nothing of this.
void CountUpProgramsInBin(plat::DirectoryTree& tree, const char* installDir, const std::string& base, Counts& counts,
                          RetirementPlan& plan) {
  plat::DirectoryTree::Reach binReach = plat::DirectoryTree::Reach::kFound;
  const std::vector<plat::HeldEntry>* bin = tree.Entries("BIN", &binReach);
  if (bin == nullptr && binReach != plat::DirectoryTree::Reach::kMissing) plan.binNotListed = plat::ReachText(binReach);
  for (std::size_t i = 0; bin != nullptr && i < bin->size(); ++i) {
    const plat::HeldEntry& entry = (*bin)[i];
    if (entry.kind == plat::EntryKind::kDirectory || !plat::MatchesFilePattern("*.exe", entry.name.c_str())) continue;
    const std::string path = base + kBin + entry.name;
    if (counts.counted.count(path) != 0) continue;
    if (path.size() >= plat::kPathSize) {
      // No path names it, so nothing can be read of it: what it needs is unknown.
      plan.programs.push_back({entry.name, ManifestSource::kUnreadable, 0});
      counts.unreadable.push_back(entry.name);
      continue;
    }
    CountedList list;
    std::vector<PassedOverEntry> passedOver;
    const CountedProgram program = ApplyManifest(counts.set, tree, installDir, entry.name, path, &list, &passedOver);
    if (program.source == ManifestSource::kUnreadable) counts.unreadable.push_back(entry.name);
    for (PassedOverEntry& passed : passedOver) {
      if (plan.passedOver.size() < kMostPassedOver) plan.passedOver.push_back(std::move(passed));
    }
    plan.programs.push_back(program);
    // Only a main program of an older release can be retired and counted down again: the
    // others' lists are not kept (a hostile BIN may hold many large ones).
    const int version = VersionOf(entry.name);
    if (version < 0 || version == kCurrentVersion) list.resource = std::vector<unsigned char>();
    counts.counted.emplace(path, std::move(list));
  }
}

// One line, when its current main program is in BIN: each older release of it found there is
// counted down and its "APPLETS" key deleted, then the current one's key written. Nothing is
// deleted before both lines are counted, so a file that a retired version of one line and a
// remaining program of the other both list stays. Only a program that was counted up is
// retired, by the list it was counted up by.
void CountDownOlderVersionsOfLine(int line, const char* installDir, const std::string& base, Counts& counts,
                               RetirementPlan& plan) {
  const VersionCell& current = kVersionTable[line][kCurrentVersion];
  const auto currentProgram = counts.counted.find(base + kBin + current.mainExecutable);
  if (currentProgram == counts.counted.end()) return;
  plan.lineTakesPart[line] = true;
  if (!TakesPart(currentProgram->second) && plan.deletionsWithheld.empty()) {
    plan.deletionsWithheld = std::string(current.mainExecutable) +
                             " gives no manifest (it cannot be read, or carries none): what it needs is unknown";
  }
  for (int index = 0; index < kCurrentVersion; ++index) {
    const VersionCell& old = kVersionTable[line][index];
    const auto found = counts.counted.find(base + kBin + old.mainExecutable);
    if (found == counts.counted.end()) continue;
    CountList(counts.set, installDir, found->first, found->second, CountDirection::kDown);
    plan.retired[line].push_back(index);
    plan.appletChanges.push_back({old.appletKey, ""});
    counts.retiredPrograms.insert(found->first);
  }
  plan.appletChanges.push_back({current.appletKey, current.appletValue});
}

// A remaining program that cannot be read may need any file.
void WithholdDeletionsForUnreadablePrograms(const std::string& base, const Counts& counts, RetirementPlan& plan) {
  for (const std::string& name : counts.unreadable) {
    if (plan.deletionsWithheld.empty() && counts.retiredPrograms.count(base + kBin + name) == 0) {
      plan.deletionsWithheld = name + " cannot be read: what it needs is unknown";
    }
  }
}

// The identities (volume, file number) of the files some remaining program needs, so that
// another name of one of them is known for it.
std::set<std::pair<unsigned long long, unsigned long long>> IdentitiesOfNeededFiles(plat::DirectoryTree& tree,
                                                                                    const std::string& base,
                                                                                    const Counts& counts) {
  std::set<std::pair<unsigned long long, unsigned long long>> needed;
  for (const auto& [path, count] : counts.set.Entries()) {
    std::string relative;
    if (count == 0 || !RelativeTo(base, path, &relative)) continue;
    const plat::DirectoryTree::Place place = tree.Find(relative);
    if (place.reach == plat::DirectoryTree::Reach::kFound) {
      needed.insert({place.entry->identity.volume, place.entry->identity.index});
    }
  }
  return needed;
}

// The sweep, worked out: what no remaining program needs. Never a current main program
// (whatever a retired manifest lists), nor another name of a file a remaining program needs,
// nor anything that is a link or reached through one.
void PlanDeletionsOfUnneededFiles(plat::DirectoryTree& tree, const std::string& base, const Counts& counts,
                                  RetirementPlan& plan) {
  const auto needed = IdentitiesOfNeededFiles(tree, base, counts);
  std::vector<std::string> lastOnes;
  for (const auto& [path, count] : counts.set.Entries()) {
    std::string relative;
    if (count != 0 || !RelativeTo(base, path, &relative)) continue;
    const plat::DirectoryTree::Place place = tree.Find(relative);
    if (std::vector<std::string>* kept = KeptFor(plan, place.reach)) {
      kept->push_back(path);
      continue;
    }
    if (place.reach == plat::DirectoryTree::Reach::kFound &&
        (needed.count({place.entry->identity.volume, place.entry->identity.index}) != 0 ||
         (counts.counted.count(path) != 0 && VersionOf(place.entry->name) == kCurrentVersion))) {
      plan.keptInUse.push_back(path);
      continue;
    }
    // The retired main executables go last: a clean-up cut short finds them again next time
    // and retires the same versions.
    (counts.retiredPrograms.count(path) != 0 ? lastOnes : plan.deletions).push_back(path);
  }
  plan.deletions.insert(plan.deletions.end(), lastOnes.begin(), lastOnes.end());
  if (!plan.deletionsWithheld.empty()) {
    plan.withheld.swap(plan.deletions);
  } else {
    plan.retiredPrograms = lastOnes;
  }
}

// The knowledge-base files, unless a link leads to them.
void PlanKnowledgeBaseDeletions(plat::DirectoryTree& tree, const std::string& base, RetirementPlan& plan) {
  for (const char* name : kKnowledgeBaseFiles) {
    const std::string relative = std::string(kKnowbase) + name;
    const std::string path = base + relative;
    if (path.size() >= plat::kPathSize) continue;
    std::vector<std::string>* kept = KeptFor(plan, tree.Find(relative).reach);
    (kept != nullptr ? *kept : plan.knowledgeBase).push_back(path);
  }
}

// Through one batch, so that the product INI file is rewritten once for all of them. True
// when every change reached the file.
bool WriteAppletChanges(const std::vector<AppletChange>& changes) {
  plat::ProfileWriteBatch batch(kCurrentIni);
  bool written = true;
  for (const AppletChange& change : changes) {
    written &= plat::WriteProfileValue(kAppletsSection, change.key.c_str(),
                                       change.value.empty() ? nullptr : change.value.c_str(), kCurrentIni);
  }
  return batch.End() && written;
}

// Each through the tree the plan was made with; a failure is passed over. True when none of
// them is left.
bool DeleteThroughTree(plat::DirectoryTree& tree, const std::string& base, const std::vector<std::string>& paths) {
  bool gone = true;
  for (const std::string& path : paths) {
    std::string relative;
    if (RelativeTo(base, path, &relative) && !tree.Delete(relative) && plat::PathExists(path.c_str())) gone = false;
  }
  return gone;
}

}  // namespace

std::string InstallationBase(const char* installDir) {
  char base[plat::kPathSize];
  if (installDir == nullptr || !JoinPath(base, sizeof base, installDir, "")) return std::string();
  std::string spelled = base;
  for (char& c : spelled) {
    if (c == '/') c = '\\';  // as the manifest walk spells the paths it counts
  }
  return spelled;
}

RetirementPlan PlanRetirement(plat::DirectoryTree& tree, const char* installDir) {
  RetirementPlan plan;
  // Without a directory every path would be taken from wherever the process stands.
  if (installDir == nullptr || installDir[0] == '\0') return plan;
  const std::string base = InstallationBase(installDir);
  if (base.empty()) return plan;
  Counts counts;
  CountUpProgramsInBin(tree, installDir, base, counts, plan);
  for (int line = 0; line < kProductLines; ++line) CountDownOlderVersionsOfLine(line, installDir, base, counts, plan);
  WithholdDeletionsForUnreadablePrograms(base, counts, plan);
  PlanDeletionsOfUnneededFiles(tree, base, counts, plan);
  PlanKnowledgeBaseDeletions(tree, base, plan);
  return plan;
}

RetirementPlan PlanRetirement(const char* installDir) {
  plat::DirectoryTree tree(InstallationBase(installDir));
  return PlanRetirement(tree, installDir);
}

bool ApplyRetirement(plat::DirectoryTree& tree, const char* installDir, const RetirementPlan& plan) {
  bool complete = WriteAppletChanges(plan.appletChanges);
  const std::string base = InstallationBase(installDir);
  std::vector<std::string> others;
  for (const std::string& path : plan.deletions) {
    if (std::find(plan.retiredPrograms.begin(), plan.retiredPrograms.end(), path) == plan.retiredPrograms.end()) {
      others.push_back(path);
    }
  }
  complete &= DeleteThroughTree(tree, base, others);
  complete &= DeleteThroughTree(tree, base, plan.knowledgeBase);
  // What the plan could not look at or reach (BIN, or a directory on a file's way, unreadable;
  // two names answering to one), and deletions held back because what a remaining program needs
  // is unknown, are changes left undone as much as a deletion that failed.
  complete = complete && plan.binNotListed.empty() && plan.keptUnreachable.empty() && plan.deletionsWithheld.empty();
  // Kept while anything is left undone: the next run then finds the same versions to retire,
  // and finishes what this one could not.
  return complete && DeleteThroughTree(tree, base, plan.retiredPrograms);
}

bool RetireOldVersions(const char* installDir) {
  if (installDir == nullptr || installDir[0] == '\0') return true;
  plat::DirectoryTree tree(InstallationBase(installDir));
  return ApplyRetirement(tree, installDir, PlanRetirement(tree, installDir));
}
