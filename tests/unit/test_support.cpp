/*
 * Implements the test helpers declared in test_support.h. Every scratch directory lies beneath one
 * run directory on D:, chosen once per process, and the file helpers pass straight through to the
 * support and platform layers. ReadChildRecord turns the key=value lines of a child's STANDIN.LOG
 * into a ChildRecord. The read-only probe runs once per run; where it finds the attribute ignored,
 * each test that asks is appended to the list file named on the command line. main sets the
 * profile-cases path and the list before any test runs.
 */
#include "tests/unit/test_support.h"

#include <cstdio>
#include <map>

#include <gtest/gtest.h>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/machine.h"
#endif

#include "platform/files.h"
#include "platform/path_size.h"
#include "platform/process.h"
#include "support/paths.h"
#include "support/whole_file.h"
#include "testbed/sample_medium.h"

namespace testing_support {

namespace {

// The first free of D:\run000 to D:\run999: a name of the same length in every run, so that
// no test's paths (and what fits in them) depend on how the machine or the run began.
const std::string& RunDir() {
  // Runs once, on the first call. It tries run000 upward and stops at the first directory it could
  // create. If all 1000 already exist, name keeps D:\run999 from the last pass, and that directory
  // is reused.
  static const std::string dir = [] {
    char name[16] = "D:\\run999";
    for (int n = 0; n < 1000; ++n) {
      std::snprintf(name, sizeof name, "D:\\run%03d", n);
      if (plat::MakeDirectory(name) == 0) break;
    }
    return std::string(name) + "\\";
  }();
  return dir;
}

}  // namespace

std::string FreshDir(const std::string& name) {
  const std::string dir = RunDir() + name;
  // The result is ignored, so two calls with the same name return the same directory, with
  // whatever is already in it.
  plat::MakeDirectory(dir.c_str());
  return dir + "\\";
}

std::string MakeMediumIn(const std::string& name, unsigned cabinetMask) {
  const std::string dir = FreshDir(name);
  // why stays empty unless BuildSampleMedium sets it. A failure only marks the test as failed, and
  // the directory is still returned.
  const char* why = "";
  EXPECT_TRUE(BuildSampleMedium(dir.c_str(), support::OwnBinDirectory(), cabinetMask, &why)) << why;
  return dir;
}

bool WriteFile(const std::string& path, const std::string& bytes) { return support::WriteWholeFile(path, bytes); }

bool MakeSparseFile(const std::string& path, unsigned long long size) {
  // Creates or empties the file first, then extends it to size without writing, so the new bytes
  // read as zeros.
  if (!WriteFile(path, "")) return false;
#ifdef _WIN32
  const int fd = _open(path.c_str(), _O_WRONLY | _O_BINARY);
  if (fd < 0) return false;
  const bool sized = _chsize_s(fd, static_cast<long long>(size)) == 0;
  _close(fd);
  return sized;
#else
  std::string host;
  // truncate works on the host's path, so the D:-style path is translated first.
  return plat::posix::HostPath(path.c_str(), &host) && truncate(host.c_str(), static_cast<off_t>(size)) == 0;
#endif
}

std::optional<std::string> ReadFile(const std::string& path) { return support::ReadWholeFile(path); }

bool Exists(const std::string& path) { return plat::PathExists(path.c_str()); }

std::string CurrentDir() {
  char buffer[plat::kPathSize] = "";
  plat::GetCurrentDir(buffer, sizeof buffer);
  return buffer;
}

std::optional<ChildRecord> ReadChildRecord(const std::string& dir) {
  const auto log = ReadFile(dir + "STANDIN.LOG");
  if (!log) return std::nullopt;
  std::map<std::string, std::string> fields;
  size_t start = 0;
  // For "a=1\r\nb=x=y", this gives a:"1" and b:"x=y". Lines without '=' are skipped, and a
  // repeated key keeps its last value. Keys that are missing come out as empty strings through
  // operator[].
  while (start < log->size()) {
    size_t end = log->find('\n', start);
    if (end == std::string::npos) end = log->size();
    std::string line = log->substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t eq = line.find('=');
    if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
    start = end + 1;
  }
  return ChildRecord{fields["program"], fields["command"], fields["directory"], fields["path"],
                     fields["answer"]};
}

namespace {

std::string& ReadOnlyCasesList() {
  static std::string path;
  return path;
}

bool ReadOnlyAttributeIgnored() {
#ifndef _WIN32
  return false;  // the Linux layer enforces the attribute itself, also for root
#else
  // If a truncating open of a read-only file succeeds, the host ignores the attribute. The probe
  // file is made writable again afterwards.
  static const bool ignored = [] {
    const std::string probe = FreshDir("read-only-probe") + "probe.txt";
    WriteFile(probe, "x");
    plat::SetReadOnly(probe.c_str(), true);
    int error = 0;
    const int fd = plat::SystemFileCalls().open(probe.c_str(), plat::OpenMode::kTruncateBinary, &error);
    if (fd >= 0) plat::SystemFileCalls().close(fd);
    plat::SetReadOnly(probe.c_str(), false);
    return fd >= 0;
  }();
  return ignored;
#endif
}

}  // namespace

void SetReadOnlyCasesList(const std::string& path) {
  ReadOnlyCasesList() = path;
  support::WriteWholeFile(path, "");  // this run's list, not an earlier one's
}

bool ReadOnlyIgnoredHere() {
  if (!ReadOnlyAttributeIgnored()) return false;
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  if (test != nullptr && !ReadOnlyCasesList().empty()) {
    const std::string name = std::string(test->test_suite_name()) + "." + test->name();
    const std::string listed = support::ReadWholeFile(ReadOnlyCasesList()).value_or("");
    // The leading "\n" lets the first line match too. The name is appended only when absent, so a
    // test that asks twice is listed once.
    if (("\n" + listed).find("\n" + name + "\n") == std::string::npos) {
      support::WriteWholeFile(ReadOnlyCasesList(), listed + name + "\n");
    }
  }
  // Still true when no list was named or no test is running.
  return true;
}

namespace {
std::string g_profileCases;
}

const std::string& ProfileCasesPath() {
  // An empty path, including one set explicitly, falls back to the file beside the test program.
  if (g_profileCases.empty()) g_profileCases = std::string(support::OwnBinDirectory()) + "profile-cases.json";
  return g_profileCases;
}

void SetProfileCasesPath(const std::string& path) { g_profileCases = path; }

std::vector<ShownMessage>& ShownMessages() {
  static std::vector<ShownMessage> shown;
  return shown;
}

}  // namespace testing_support
