// The old-version clean-up: the versions of the package that the one just installed replaces
// are retired from the installation directory. It is worked out first as a plan (what will be
// deleted, which "APPLETS" keys change), which can be shown without changing anything, and then
// applied.
#pragma once

#include <string>
#include <vector>

#include "setupext/builtin_manifests.h"
#include "setupext/manifest_walk.h"

namespace plat {
class DirectoryTree;
}

// Where an executable's manifest came from. kUnreadable: the file is there but cannot be read,
// and no built-in manifest serves it: what it needs is unknown.
enum class ManifestSource { kResource, kBuiltIn, kNone, kUnreadable };

struct CountedProgram {
  std::string name;  // as the BIN listing spells it
  ManifestSource source;
  int builtIn;       // the built-in manifest's number, when it served
};

struct AppletChange {
  std::string key;
  std::string value;  // empty: the key is deleted
};

struct RetirementPlan {
  std::vector<CountedProgram> programs;           // every BIN\*.exe, in the listing's order
  std::string binNotListed;                       // why BIN could not be listed, when it is there
  bool lineTakesPart[kProductLines] = {false, false};
  std::vector<int> retired[kProductLines];        // version indices, ascending
  std::vector<AppletChange> appletChanges;        // in the order they are made
  std::vector<std::string> deletions;             // no remaining program needs them
  std::vector<std::string> keptBehindLinks;       // unneeded, but a link or reached through one
  // Unneeded, but two names of its directory answer to it, or a directory on its way cannot be
  // opened or read: which file is meant is not known.
  std::vector<std::string> keptUnreachable;
  // Unneeded by the manifests, but a current main program, or another name (a hard link) of a
  // file a remaining program needs.
  std::vector<std::string> keptInUse;
  // Why no counted file is deleted, when a remaining main program of a line that takes part
  // gives no manifest, or a remaining program cannot be read: what it needs is unknown, and any
  // file could be one of them. Empty otherwise. The files that would have gone are then in
  // withheld; the knowledge-base files and the "APPLETS" changes are not held back.
  std::string deletionsWithheld;
  std::vector<std::string> withheld;
  // The retired main programs among the deletions: what makes a later run retire their versions
  // again, so they go only when every other change of the clean-up was made.
  std::vector<std::string> retiredPrograms;
  std::vector<std::string> knowledgeBase;         // deleted after the others, whatever happened before
  std::vector<PassedOverEntry> passedOver;        // manifest entries that were not counted
};

// Works out the clean-up of installDir without changing anything. Only the programs that the
// listing of BIN shows take part, each read once: a retired version is counted down by the
// very list it was counted up by. Every file is reached through the tree, never through a link.
RetirementPlan PlanRetirement(plat::DirectoryTree& tree, const char* installDir);
RetirementPlan PlanRetirement(const char* installDir);
// Makes the plan's changes: the "APPLETS" keys, then the deletions, then the knowledge-base
// files, each file through the tree the plan was made with, and only while it is still the file
// the plan saw; the retired main programs last, and only when all of that was done. A failure is
// passed over: true when every change was made (a file already gone counts as deleted), and the
// plan held nothing back, kept nothing it could not reach, and could list BIN.
bool ApplyRetirement(plat::DirectoryTree& tree, const char* installDir, const RetirementPlan& plan);
// Both, through one tree: the clean-up run after a new version was copied into installDir.
bool RetireOldVersions(const char* installDir);

// The installation directory as every path of the clean-up begins: with its trailing
// backslash, slashes read as backslashes.
std::string InstallationBase(const char* installDir);
