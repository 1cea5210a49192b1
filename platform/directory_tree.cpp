/*
 * Walks a directory tree through held directory handles, caching each reached directory in
 * m_directories under its folded relative path. A directory's listing is read once and indexed by
 * folded name, so Lookup finds a name regardless of letter case and reports two matching names as
 * ambiguous. Reached opens a directory by recursing to its parent and opening the name within the
 * parent's handle, caching failures as well as successes. Locate joins the two, and Find, Entries,
 * Delete and OpenFile build on it.
 */
#include "platform/directory_tree.h"

#include <iterator>

#include "platform/ascii.h"

namespace plat {

struct DirectoryTree::Directory {
  // Stays -1 unless opened; the destructor closes only a handle of 0 or above.
  int handle = -1;
  Reach reach = Reach::kUnreadable;  // how the directory itself was reached
  bool listed = false;
  std::vector<HeldEntry> entries;
  // A multimap, so that two names folding to one key both stay and Lookup can tell the name is
  // ambiguous.
  std::multimap<std::string, std::size_t> byFoldedName;

  ~Directory() {
    if (handle >= 0) CurrentDirectoryCalls().close(handle);
  }
  // The listing, read once.
  bool List() {
    // A second call repeats the first outcome; a failed listing has set reach to kUnreadable, so
    // it keeps failing.
    if (listed) return reach == Reach::kFound;
    listed = true;
    if (!CurrentDirectoryCalls().list(handle, &entries)) {
      // Drops a partly read listing so nothing looks names up in it.
      entries.clear();
      reach = Reach::kUnreadable;
      return false;
    }
    for (std::size_t i = 0; i < entries.size(); ++i) byFoldedName.emplace(FoldedName(entries[i].name), i);
    return true;
  }
};

namespace {

// The directory part and the last name of a relative path.
void SplitLast(const std::string& relative, std::string* directory, std::string* name) {
  // Only backslashes separate; e.g. "A\B\c.txt" gives directory "A\B" and name "c.txt", and
  // "c.txt" gives directory "" and name "c.txt".
  std::vector<std::string> parts = SplitPath(relative, false);
  *name = parts.back();
  parts.pop_back();
  directory->clear();
  for (const std::string& part : parts) {
    if (!directory->empty()) *directory += '\\';
    *directory += part;
  }
}

}  // namespace

DirectoryTree::DirectoryTree(const std::string& root) {
  auto top = std::make_unique<Directory>();
  top->handle = CurrentDirectoryCalls().open_root(root.c_str());
  top->reach = top->handle >= 0 ? Reach::kFound : Reach::kUnreadable;
  // Cached under the empty key, where Reached's recursion for a top-level name ends.
  m_directories.emplace("", std::move(top));
}

DirectoryTree::~DirectoryTree() = default;

DirectoryTree::Place DirectoryTree::Lookup(Directory& directory, const std::string& name) {
  if (!directory.List()) return {Reach::kUnreadable, nullptr};
  const auto range = directory.byFoldedName.equal_range(FoldedName(name));
  if (range.first == range.second) return {Reach::kMissing, nullptr};
  // Two entries with one folded name: neither is chosen.
  if (std::next(range.first) != range.second) return {Reach::kAmbiguous, nullptr};
  const HeldEntry& entry = directory.entries[range.first->second];
  // The entry comes back with it, so OpenFile can read through a link named last while Reached
  // refuses one on the way.
  if (entry.kind == EntryKind::kLink) return {Reach::kThroughLink, &entry};
  return {Reach::kFound, &entry};
}

DirectoryTree::Directory* DirectoryTree::Reached(const std::string& relativeDirectory, Reach* reach) {
  // Folded, so "Bin" and "BIN" reach one cached Directory.
  const std::string key = FoldedName(relativeDirectory);
  auto known = m_directories.find(key);
  if (known == m_directories.end()) {
    auto directory = std::make_unique<Directory>();
    std::string parentPath;
    std::string name;
    SplitLast(relativeDirectory, &parentPath, &name);
    Reach parentReach = Reach::kFound;
    Directory* parent = name.empty() ? nullptr : Reached(parentPath, &parentReach);
    if (parent == nullptr) {
      // An empty last part (from a trailing or doubled separator) counts as missing; otherwise the
      // parent's failure passes down.
      directory->reach = name.empty() ? Reach::kMissing : parentReach;
    } else {
      const Place place = Lookup(*parent, name);
      directory->reach = place.reach;
      if (place.reach == Reach::kFound && place.entry->kind != EntryKind::kDirectory) {
        directory->reach = Reach::kMissing;
      } else if (place.reach == Reach::kFound) {
        // Opened relative to the parent's handle, by the spelling and identity the listing showed.
        directory->handle = CurrentDirectoryCalls().open_directory(parent->handle, place.entry->name.c_str(),
                                                            place.entry->identity);
        // Listed as a directory, yet not opened as the same one: swapped or gone meanwhile.
        if (directory->handle < 0) directory->reach = Reach::kUnreadable;
      }
    }
    // Cached whatever its reach, so a failed path is not tried again and answers the same for the
    // tree's life.
    known = m_directories.emplace(key, std::move(directory)).first;
  }
  Directory* directory = known->second.get();
  *reach = directory->reach;
  return directory->reach == Reach::kFound ? directory : nullptr;
}

DirectoryTree::Place DirectoryTree::Locate(const std::string& relative, Directory** held) {
  *held = nullptr;
  std::string directoryPath;
  std::string name;
  SplitLast(relative, &directoryPath, &name);
  if (name.empty()) return {Reach::kMissing, nullptr};
  Reach reach = Reach::kFound;
  Directory* directory = Reached(directoryPath, &reach);
  // The failure of a directory on the way is the path's reach.
  if (directory == nullptr) return {reach, nullptr};
  *held = directory;
  return Lookup(*directory, name);
}

DirectoryTree::Place DirectoryTree::Find(const std::string& relative) {
  Directory* directory = nullptr;
  return Locate(relative, &directory);
}

const std::vector<HeldEntry>* DirectoryTree::Entries(const std::string& relativeDirectory, Reach* reach) {
  Directory* directory = Reached(relativeDirectory, reach);
  if (directory == nullptr) return nullptr;
  if (!directory->List()) {
    *reach = Reach::kUnreadable;
    return nullptr;
  }
  return &directory->entries;
}

bool DirectoryTree::Delete(const std::string& relative) {
  Directory* directory = nullptr;
  const Place place = Locate(relative, &directory);
  // Only a regular file found directly; the identity lets the back end refuse a file swapped since
  // listing.
  if (place.reach != Reach::kFound || place.entry->kind != EntryKind::kFile) return false;
  return CurrentDirectoryCalls().remove(directory->handle, place.entry->name.c_str(), place.entry->identity);
}

int DirectoryTree::OpenFile(const std::string& relative, int* error) {
  Directory* directory = nullptr;
  const Place place = Locate(relative, &directory);
  // A missing part reads as a missing file; other failures become kErrAccess.
  if (place.reach == Reach::kMissing) {
    *error = kErrNoEntry;
    return -1;
  }
  // A link named by the path itself is read through (reading harms nothing); one on the way is not.
  if (place.entry == nullptr || (place.reach != Reach::kFound && place.reach != Reach::kThroughLink)) {
    *error = kErrAccess;
    return -1;
  }
  return CurrentDirectoryCalls().open_file(directory->handle, place.entry->name.c_str(), error);
}

const char* ReachText(DirectoryTree::Reach reach) {
  switch (reach) {
    case DirectoryTree::Reach::kFound: return "found";
    case DirectoryTree::Reach::kMissing: return "not there";
    case DirectoryTree::Reach::kThroughLink: return "a link, or reached through one";
    case DirectoryTree::Reach::kAmbiguous: return "two names in its directory answer to it";
    case DirectoryTree::Reach::kUnreadable: return "a directory on its way cannot be opened or read";
  }
  // Reached only for a value outside the enumeration.
  return "";
}

}  // namespace plat
