// What the library knows of the package's releases: the version table of both product lines,
// the manifests of the older executables that carry none, and the knowledge-base files.
#pragma once

#include <cstddef>

constexpr int kProductLines = 2;  // 0: the standard line, 1: the OEM line
constexpr int kVersions = 6;      // index 0 the oldest release, 5 the version being installed
constexpr int kCurrentVersion = kVersions - 1;

struct VersionCell {
  const char* mainExecutable;  // an 8.3 name in the installation's BIN directory
  const char* appletKey;       // the version's key in "APPLETS"
  const char* appletValue;     // what the version being installed writes under it; else null
};
extern const VersionCell kVersionTable[kProductLines][kVersions];

// The DDE server program of the oldest release: it has a manifest, but no row of its own.
extern const char kDdeServerExecutable[];

// A manifest list: zero-terminated strings ended by an empty one, `size` bytes in all.
struct BuiltInManifest {
  int number;  // 1 to 6
  const char* bytes;
  std::size_t size;
};
constexpr int kBuiltInManifestCount = 6;
extern const BuiltInManifest kBuiltInManifests[kBuiltInManifestCount];

// The built-in manifest bound to a main executable's file name (letter case aside), or null.
const BuiltInManifest* FindBuiltInManifest(const char* exeName);

// Deleted from the installation's KNOWBASE directory at the end of every clean-up.
constexpr int kKnowledgeBaseFileCount = 3;
extern const char* const kKnowledgeBaseFiles[kKnowledgeBaseFileCount];
