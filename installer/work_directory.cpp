#include "installer/work_directory.h"

#include <cstring>
#include <vector>

#include "platform/ascii.h"
#include "platform/directory.h"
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

struct Listed {
  std::vector<std::string> files;
  std::vector<std::string> directories;
};

Listed ListOf(const std::string& dir) {
  Listed listed;
  plat::DirectoryListing listing((dir + "*.*").c_str());
  plat::DirectoryEntry entry;
  while (listing.Next(&entry)) {
    if (std::strcmp(entry.name, ".") == 0 || std::strcmp(entry.name, "..") == 0) continue;
    (entry.directory ? listed.directories : listed.files).push_back(entry.name);
  }
  return listed;
}

bool IsMarked(const Listed& listed) {
  for (const std::string& file : listed.files) {
    if (plat::EqualIgnoringCase(file.c_str(), kWorkMarker)) return true;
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

// Removes dir (ending in a backslash), a work directory: the work directories in it (an
// unpacking into one makes its own), every file, the marker last, then dir itself. Anything
// else in it (a directory that is no work directory, a file that cannot be deleted) keeps it.
bool RemoveWorkDirectory(const std::string& dir, const Listed& listed) {
  for (const std::string& name : listed.directories) {
    const std::string inner = dir + name + "\\";
    if (!plat::MatchesFilePattern(kWorkDirectoryPattern, name.c_str()) || plat::IsLinkName((dir + name).c_str())) continue;
    const Listed innerListed = ListOf(inner);
    if (IsMarked(innerListed) ||
        (IsNumberedWorkName(name) && innerListed.files.empty() && innerListed.directories.empty())) {
      RemoveWorkDirectory(inner, innerListed);
    }
  }
  for (const std::string& name : listed.files) {
    if (!plat::EqualIgnoringCase(name.c_str(), kWorkMarker)) plat::DeleteFileAt((dir + name).c_str());
  }
  // The marker goes last, and only with nothing else left: a directory that keeps a file (one in
  // use) stays marked, for the next run to try again.
  const Listed left = ListOf(dir);
  if (!left.directories.empty() || left.files.size() > (IsMarked(left) ? 1u : 0u)) return false;
  plat::DeleteFileAt((dir + kWorkMarker).c_str());
  return plat::RemoveDirectoryAt(dir.substr(0, dir.size() - 1).c_str());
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
  if (!m_path.empty()) RemoveWorkDirectory(m_path, ListOf(m_path));
}

int RemoveLeftWorkDirectories(const std::string& parent, const char* pattern, bool emptyIsLeft,
                              const std::string& except) {
  const std::string base = WithSeparator(parent);
  std::vector<std::string> candidates;
  {
    plat::DirectoryListing listing((base + pattern).c_str());
    plat::DirectoryEntry entry;
    while (listing.Next(&entry)) {
      if (entry.directory && plat::MatchesFilePattern(pattern, entry.name)) candidates.push_back(entry.name);
    }
  }
  int removed = 0;
  for (const std::string& name : candidates) {
    const std::string dir = base + name + "\\";
    if (!except.empty() && plat::EqualIgnoringCase(WithSeparator(except).c_str(), dir.c_str())) continue;
    // Never through a link: what it leads to is not the engine's.
    if (plat::IsLinkName((base + name).c_str())) continue;
    const Listed listed = ListOf(dir);
    const bool empty = listed.files.empty() && listed.directories.empty();
    if (!IsMarked(listed) && !(emptyIsLeft && empty && IsNumberedWorkName(name))) continue;
    if (RemoveWorkDirectory(dir, listed)) ++removed;
  }
  return removed;
}
