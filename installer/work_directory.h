// The directories an installer engine makes for itself: "QVP<n>.TMP" beside the files it puts in
// place (so that each is written whole there and then takes its name in one step, on the same
// drive), or the NSIS installer's own. Each holds a marker file from its first moment, so that a
// later run can tell one a killed run left from a directory of the user's that happens to share
// the pattern, and remove it, and only it.
#pragma once

#include <string>

// The marker file's name, and the names of the work directories of our engine and QvCab.
extern const char kWorkMarker[];
extern const char kWorkDirectoryPattern[];  // "QVP*.TMP"

class WorkDirectory {
 public:
  // Makes a fresh "QVP<n>.TMP" in parent (a Windows path, without a trailing backslash but on a
  // drive's root); Path() is empty when none could be made.
  explicit WorkDirectory(const std::string& parent);
  // Removes it, with every file in it.
  ~WorkDirectory();
  WorkDirectory(const WorkDirectory&) = delete;
  WorkDirectory& operator=(const WorkDirectory&) = delete;

  // With its trailing backslash; empty when it could not be made.
  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
};

// Removes the work directories earlier runs left directly in parent: those whose names match
// pattern ("QVP*.TMP", "ns*.tmp") and that hold the marker (or, when emptyIsLeft, nothing at
// all under a name "QVP<n>.TMP": a run killed before its marker was written), but never
// `except` (the running one's own). Every file in one goes, then the directory; one holding
// anything else (a directory, a file that cannot be deleted) stays, still marked when it was.
// The number removed.
int RemoveLeftWorkDirectories(const std::string& parent, const char* pattern, bool emptyIsLeft,
                              const std::string& except = std::string());
