/*
 * Checks that walking a manifest up and then down leaves every counted path back at zero and
 * inside kCheckedInstallDir. WalkKeepsItsPromises runs WalkManifest twice over the same bytes into
 * one FileReferenceSet, then tests each entry with InsideInstallation.
 */
#include "fuzz/manifest_checks.h"

#include <cctype>

#include "platform/ascii.h"
#include "setupext/manifest_walk.h"

const char kCheckedInstallDir[] = "C:\\QUORVEX4";

namespace {

bool InsideInstallation(const std::string& path) {
  const std::string prefix = std::string(kCheckedInstallDir) + "\\";
  // A path no longer than the prefix has no part after it, so it is refused.
  if (path.size() > 259 || path.size() <= prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (plat::AsciiUpper(path[i]) != plat::AsciiUpper(prefix[i])) {
      return false;
    }
  }
  std::size_t start = prefix.size();
  // Running to i == size closes the last part, so a trailing separator yields an empty part and
  // fails.
  for (std::size_t i = start; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '\\' || path[i] == '/') {
      const std::string part = path.substr(start, i - start);
      // A part of only dots and spaces, such as "..", or one holding a colon, fails.
      if (part.empty() || part.find_first_not_of(". ") == std::string::npos || part.find(':') != std::string::npos) {
        return false;
      }
      start = i + 1;
    }
  }
  return true;
}

}  // namespace

bool WalkKeepsItsPromises(const unsigned char* list, std::size_t size, std::string* why) {
  FileReferenceSet set;
  WalkManifest(set, kCheckedInstallDir, list, size, CountDirection::kUp);
  // Both walks share one set, so each path's up count must be cancelled by its down count.
  WalkManifest(set, kCheckedInstallDir, list, size, CountDirection::kDown);
  for (const auto& [path, count] : set.Entries()) {
    if (count != 0 || !InsideInstallation(path)) {
      *why = "counted " + std::to_string(count) + ": \"" + path + "\"";
      return false;
    }
  }
  return true;
}
