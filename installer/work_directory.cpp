#include "installer/work_directory.h"

#include <vector>

#include "platform/ascii.h"
#include "platform/directory_tree.h"
#include "platform/files.h"
#include "platform/wildcard.h"
#include "support/whole_file.h"

const char kWorkMarker[] = "QVPSETUP.OWN";
const char kWorkDirectoryPattern[] = "QVP*.TMP";

namespace {

const char kMarkerText[] = "A work directory of Quorvex Setup: a later Setup removes it.\r\n";

std::string WithSeparator(const std::string& path) {
  return !path.empty() && path.back() != '\\' ? path + "\\" : path;
}

// A work directory's entries, reached from the tree's root without following a link.
const std::vector<plat::HeldEntry>* EntriesOf(plat::DirectoryTree& tree, const std::string& relative) {
  plat::DirectoryTree::Reach reach = plat::DirectoryTree::Reach::kFound;
  return tree.Entries(relative, &reach);
}

bool IsMarked(const std::vector<plat::HeldEntry>& entries) {
  for (const plat::HeldEntry& entry : entries) {
    if (entry.kind == plat::EntryKind::kFile && plat::EqualIgnoringCase(entry.name.c_str(), kWorkMarker)) return true;
  }
  return false;
}

// "QVP<n>.TMP", as WorkDirectory names them: only such a name, empty, is taken for one a run
// killed before its marker was written.
bool IsNumberedWorkName(const std::string& name) {
  if (name.size() < 8 || !plat::EqualIgnoringCase(name.substr(0, 3).c_str(), "QVP") ||
      !plat::EqualIgnoringCase(name.substr(name.size() - 4).c_str(), ".TMP")) {
    return false;
  }
  const std::string number = name.substr(3, name.size() - 7);
  return number.find_first_not_of("0123456789") == std::string::npos;
}

// Whether a directory of these entries was left by a run of ours.
bool IsLeftByUs(const std::string& name, const std::vector<plat::HeldEntry>& entries, bool emptyIsLeft) {
  return IsMarked(entries) || (emptyIsLeft && entries.empty() && IsNumberedWorkName(name));
}

// Removes a work directory (relative to the tree's root, which hosts path): the work
// directories in it (an unpacking into one makes its own), every file, the marker last, then the
// directory itself. Each file is deleted through the tree's held directories, never through a
// link another process may have put in a directory's place meanwhile. Anything else in it (a
// directory that is no work directory, a link, a file that cannot be deleted) keeps it, marked.
bool RemoveWorkDirectory(plat::DirectoryTree& tree, const std::string& root, const std::string& relative) {
  const std::vector<plat::HeldEntry>* listed = EntriesOf(tree, relative);
  if (listed == nullptr) return false;
  const std::vector<plat::HeldEntry> entries = *listed;
  bool emptied = true;
  for (const plat::HeldEntry& entry : entries) {
    const std::string inner = relative + "\\" + entry.name;
    if (entry.kind == plat::EntryKind::kDirectory && plat::MatchesFilePattern(kWorkDirectoryPattern, entry.name.c_str())) {
      const std::vector<plat::HeldEntry>* innerEntries = EntriesOf(tree, inner);
      emptied &= innerEntries != nullptr && IsLeftByUs(entry.name, *innerEntries, true) &&
                 RemoveWorkDirectory(tree, root, inner);
    } else if (entry.kind == plat::EntryKind::kFile) {
      if (!plat::EqualIgnoringCase(entry.name.c_str(), kWorkMarker)) emptied &= tree.Delete(inner);
    } else {
      emptied = false;
    }
  }
  // The marker goes last, and only with nothing else left: a directory that keeps a file (one in
  // use) stays marked, for the next run to try again.
  if (!emptied) return false;
  tree.Delete(relative + "\\" + kWorkMarker);
  return plat::RemoveDirectoryAt((root + relative).c_str());
}

}  // namespace

WorkDirectory::WorkDirectory(const std::string& parent) {
  const std::string base = WithSeparator(parent);
  for (int n = 0; n < 10000; ++n) {
    const std::string dir = base + "QVP" + std::to_string(n) + ".TMP";
    if (plat::MakeDirectory(dir.c_str()) != 0) continue;
    // Made by this run, so that nothing of anyone else's is in it: marked at once.
    if (!support::WriteWholeFile(dir + "\\" + kWorkMarker, kMarkerText)) {
      plat::RemoveDirectoryAt(dir.c_str());
      return;
    }
    m_path = dir + "\\";
    return;
  }
}

WorkDirectory::~WorkDirectory() {
  if (m_path.empty()) return;
  const std::string dir = m_path.substr(0, m_path.size() - 1);
  const std::size_t cut = dir.rfind('\\');
  plat::DirectoryTree tree(dir.substr(0, cut + 1));
  RemoveWorkDirectory(tree, dir.substr(0, cut + 1), dir.substr(cut + 1));
}

int RemoveLeftWorkDirectories(const std::string& parent, const char* pattern, bool emptyIsLeft,
                              const std::string& except) {
  const std::string base = WithSeparator(parent);
  plat::DirectoryTree tree(base);
  const std::vector<plat::HeldEntry>* listed = EntriesOf(tree, "");
  if (listed == nullptr) return 0;
  const std::vector<plat::HeldEntry> candidates = *listed;
  int removed = 0;
  for (const plat::HeldEntry& candidate : candidates) {
    // A link is no directory of the engine's: it is listed as a link, and never followed.
    if (candidate.kind != plat::EntryKind::kDirectory || !plat::MatchesFilePattern(pattern, candidate.name.c_str())) {
      continue;
    }
    if (!except.empty() &&
        plat::EqualIgnoringCase(WithSeparator(except).c_str(), (base + candidate.name + "\\").c_str())) {
      continue;
    }
    const std::vector<plat::HeldEntry>* entries = EntriesOf(tree, candidate.name);
    if (entries == nullptr || !IsLeftByUs(candidate.name, *entries, emptyIsLeft)) continue;
    if (RemoveWorkDirectory(tree, base, candidate.name)) ++removed;
  }
  return removed;
}
