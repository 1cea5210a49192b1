// Helpers for tests that work on the test machine's files through the platform layer. The test
// machine maps drive D: and drive E: to fresh scratch directories.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/held_directories.h"
#include "platform/modules.h"
#include "platform/ui.h"
#include "support/paths.h"

namespace testing_support {

// A new directory for one test, beneath this run's own directory on drive D: (D:\runNNN), with a
// trailing backslash.
std::string FreshDir(const std::string& name);

// A sample medium (see testbed/) in a fresh directory; the directory, with its backslash.
std::string MakeMediumIn(const std::string& name, unsigned cabinetMask);

bool WriteFile(const std::string& path, const std::string& bytes);
// A file of size bytes that takes no room on the disk (its bytes read as zeros).
bool MakeSparseFile(const std::string& path, unsigned long long size);
std::optional<std::string> ReadFile(const std::string& path);
bool Exists(const std::string& path);
std::string CurrentDir();

// What a stand-in child (engine or batch file) wrote about how it was started, into
// STANDIN.LOG of its current directory dir (ending in a backslash).
struct ChildRecord {
  std::string program;
  std::string command;
  std::string directory;
  std::string path;    // the program file that ran
  std::string answer;  // the batch file's answer from Pickey: yes, no, or none
};
std::optional<ChildRecord> ReadChildRecord(const std::string& dir);

// The library under test, by the file name the installer engine loads it by; and a module of
// no use but its name, for the running check.
inline const std::string kLibraryFile = std::string("InstQVP") + support::kModuleSuffix;
inline const std::string kTarnModuleFile = std::string("TarnModule") + support::kModuleSuffix;

// Tests of InstQVP as the installer engine calls it: the library loaded by its file name once for
// the suite, its exports bound by their plain names.
class LibraryTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { s_library = plat::LoadModule(kLibraryFile.c_str()); }
  static void TearDownTestSuite() {
    if (s_library != nullptr) plat::UnloadModule(s_library);
    s_library = nullptr;
  }
  template <class F>
  static F Export(const char* name) {
    return s_library != nullptr ? reinterpret_cast<F>(plat::ModuleExport(s_library, name)) : nullptr;
  }
  static inline void* s_library = nullptr;
};

// The platform's file or directory calls routed through a test's table while this lives; the
// platform's own again when it goes, also when an assertion ends the test early.
template <class Calls, void (*Install)(const Calls*)>
class ScopedCalls {
 public:
  explicit ScopedCalls(const Calls& calls) { Install(&calls); }
  ~ScopedCalls() { Install(nullptr); }
  ScopedCalls(const ScopedCalls&) = delete;
  ScopedCalls& operator=(const ScopedCalls&) = delete;
};
using ScopedFileCalls = ScopedCalls<plat::FileCalls, plat::OverrideFileCalls>;
using ScopedDirectoryCalls = ScopedCalls<plat::DirectoryCalls, plat::OverrideDirectoryCalls>;

// True where the host lets a program write a read-only file (Wine run as root does). A test that
// asks is labelled as one to run again where the attribute holds: its name goes to the list
// SetReadOnlyCasesList named (--read-only-cases=PATH), which the unprivileged run takes as its
// filter.
bool ReadOnlyIgnoredHere();
void SetReadOnlyCasesList(const std::string& path);

// The profile behaviour vectors: --profile-cases=PATH on the command line, or the recorded ones
// the build puts beside the test program.
const std::string& ProfileCasesPath();
void SetProfileCasesPath(const std::string& path);

// Message boxes that the code under test showed; none is ever really shown in a test.
struct ShownMessage {
  std::string text;
  std::string caption;
  plat::MessageIcon icon;
};
std::vector<ShownMessage>& ShownMessages();

}  // namespace testing_support
