// The old-version clean-up and the post-installation step on installations laid out on disk:
// real executables in BIN (with a manifest resource written into a fixture, or without one), the
// files the manifests name, and the product INI file. After each case the files that are gone
// must be exactly the ones expected, in the installation and around it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "common/product_ini.h"
#include "platform/ascii.h"
#include "platform/directory.h"
#include "platform/directory_tree.h"
#include "platform/files.h"
#include "platform/held_directories.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "setupext/builtin_manifests.h"
#include "setupext/exports.h"
#include "setupext/image_reader.h"
#include "setupext/post_install.h"
#include "setupext/retirement.h"
#include "support/paths.h"
#include "tests/unit/test_support.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include "platform/posix/machine.h"
#endif

using namespace testing_support;

namespace {

const char kProductIni[] = "C:\\windows\\QV400.INI";

// A manifest list from its strings: each ended by its zero, the list by an empty string.
std::string Manifest(std::initializer_list<const char*> parts) {
  std::string bytes;
  for (const char* part : parts) bytes += std::string(part) + '\0';
  return bytes + '\0';
}

// The relative paths a manifest list names ("BIN\X.DLL"), read the plain way.
std::vector<std::string> PathsOf(const std::string& list) {
  std::vector<std::string> paths;
  std::string section;
  for (std::size_t at = 0; at < list.size();) {
    const std::string part = list.c_str() + at;
    if (part.empty()) break;
    at += part.size() + 1;
    if (part[0] == '\\') {
      section = part.substr(1) + "\\";
    } else {
      paths.push_back(section + part);
    }
  }
  return paths;
}

std::vector<std::string> BuiltInPaths(int number) {
  const BuiltInManifest& m = kBuiltInManifests[number - 1];
  return PathsOf(std::string(m.bytes, m.size));
}

// Every file below dir, as paths relative to it, folded.
void CollectFiles(const std::string& dir, const std::string& relative, std::set<std::string>* files) {
  plat::DirectoryListing listing((dir + relative + "*.*").c_str());
  plat::DirectoryEntry entry;
  while (listing.Next(&entry)) {
    const std::string name = entry.name;
    if (name == "." || name == "..") continue;
    if (entry.directory) {
      if (!plat::IsLinkName((dir + relative + name).c_str())) CollectFiles(dir, relative + name + "\\", files);
    } else {
      files->insert(plat::UpperCased(relative + name));
    }
  }
}

// Every directory above path, made where missing; a double-byte character's trail byte is no
// separator.
bool MakeParents(const std::string& path) {
  const std::vector<std::string> parts = plat::SplitPath(path, false);
  std::string dir = parts.front();
  for (std::size_t i = 1; i + 1 < parts.size(); ++i) {
    dir += "\\" + parts[i];
    if (!plat::IsDirectory(dir.c_str()) && plat::MakeDirectory(dir.c_str()) != 0) return false;
  }
  return true;
}

bool MakeFile(const std::string& path, const std::string& bytes = "file") {
  return MakeParents(path) && WriteFile(path, bytes);
}

// An executable with the manifest given, or with none ("" takes the fixture without one).
bool MakeProgram(const std::string& path, const std::string& manifest) {
  const std::string images = std::string(support::OwnBinDirectory()) + "images\\";
  if (manifest.empty()) {
    const auto bytes = ReadFile(images + "no_manifest.exe");
    return bytes && MakeFile(path, *bytes);
  }
  auto bytes = ReadFile(images + "placeholder.exe");
  if (!bytes) return false;
  const std::size_t at = bytes->find(QVP_PLACEHOLDER_MARKER);
  const std::size_t room = 4096;
  if (at == std::string::npos || manifest.size() > room) return false;
  bytes->replace(at, room, manifest + std::string(room - manifest.size(), '\0'));
  return MakeFile(path, *bytes);
}

struct Program {
  const char* name;
  std::string manifest;  // "": none
};

// The product INI file with these "APPLETS" lines (and "PROJECTS" lines, when given), dated
// apart from every other write so that no profile cache takes it for an earlier one.
void WriteApplets(const std::vector<std::string>& lines, const std::vector<std::string>& projects = {}) {
  static long long stamp = 0;
  std::string text = "[APPLETS]\r\n";
  for (const std::string& line : lines) text += line + "\r\n";
  if (!projects.empty()) text += "[PROJECTS]\r\n";
  for (const std::string& line : projects) text += line + "\r\n";
  ASSERT_TRUE(WriteFile(kProductIni, text));
  ASSERT_TRUE(plat::SetLastWriteTime(kProductIni, 1500000000ll + 100 * stamp++));
}

// "key=value" for every key of a section of the product INI file, in the file's order.
std::vector<std::string> ReadSection(const char* section) {
  char keys[4000];
  const unsigned long n = plat::GetProfileValue(section, nullptr, "", keys, sizeof keys, kCurrentIni);
  std::vector<std::string> lines;
  for (unsigned long at = 0; at < n && keys[at] != '\0'; at += std::strlen(keys + at) + 1) {
    char value[200];
    plat::GetProfileValue(section, keys + at, "", value, sizeof value, kCurrentIni);
    lines.push_back(std::string(keys + at) + "=" + value);
  }
  return lines;
}
std::vector<std::string> ReadApplets() { return ReadSection(kAppletsSection); }
std::vector<std::string> ReadProjects() { return ReadSection(kProjectsSection); }

// The version being installed, with a manifest of its own (without the marker file that makes the
// locator's tests find an installation) that shares some files with the
// older releases (in other letter cases than theirs).
const std::string kCurrentManifest =
    Manifest({"README4.TXT", "\\BIN", "QVCORE40.DLL", "QVUI40.DLL", "\\bin", "ctl3d32.dll", "mfc42.dll", "\\KNOWBASE",
              "QX100.QKB", "qx100.qki", "\\PROGRAM\\BIN", "QXLOAD.EXE"});

const std::vector<std::string> kKnowledgeBase = {"KNOWBASE\\QVINDEX.BHX", "KNOWBASE\\QVTOPICS.BHX",
                                                  "KNOWBASE\\QVWORDS.BHX"};

struct Scenario {
  const char* name;
  std::vector<Program> programs;
  std::vector<int> laidOut;              // built-in manifests whose files are on disk
  std::vector<std::string> files;        // further files in the installation
  std::vector<std::string> appletsBefore;
  // Expected gone: the files of these built-in manifests and those listed, but for survivors
  // (and the files of the surviving built-in manifests); the knowledge-base files always.
  std::vector<int> retiredManifests;
  std::vector<std::string> deleted;
  std::vector<int> survivingManifests;
  std::vector<std::string> survivors;
  std::vector<std::string> appletsAfter;
};

class Retirement : public ::testing::Test {
 protected:
  // Lays out the scenario in a fresh directory: the installation is its QVP subdirectory.
  void LayOut(const Scenario& s) {
    root_ = FreshDir(std::string("retire-") + s.name);
    install_ = root_ + "QVP\\";
    for (const Program& p : s.programs) ASSERT_TRUE(MakeProgram(install_ + "BIN\\" + p.name, p.manifest)) << p.name;
    for (int n : s.laidOut) {
      for (const std::string& path : BuiltInPaths(n)) ASSERT_TRUE(MakeFile(install_ + path)) << path;
    }
    for (const Program& p : s.programs) {
      if (p.manifest.empty()) continue;
      for (const std::string& path : PathsOf(p.manifest)) {
        const bool inside = path.find("..") == std::string::npos && path.find(':') == std::string::npos;
        if (inside && !Exists(install_ + path)) MakeFile(install_ + path);
      }
    }
    for (const std::string& path : s.files) ASSERT_TRUE(MakeFile(install_ + path)) << path;
    for (const std::string& path : kKnowledgeBase) ASSERT_TRUE(MakeFile(install_ + path));
    WriteApplets(s.appletsBefore);
    before_.clear();
    CollectFiles(root_, "", &before_);
  }

  std::set<std::string> ExpectedGone(const Scenario& s) const {
    std::set<std::string> gone;
    for (int n : s.retiredManifests) {
      for (const std::string& path : BuiltInPaths(n)) gone.insert(plat::UpperCased("QVP\\" + path));
    }
    for (const std::string& path : s.deleted) gone.insert(plat::UpperCased("QVP\\" + path));
    for (const std::string& path : kKnowledgeBase) gone.insert(plat::UpperCased("QVP\\" + path));
    for (int n : s.survivingManifests) {
      for (const std::string& path : BuiltInPaths(n)) gone.erase(plat::UpperCased("QVP\\" + path));
    }
    for (const std::string& path : s.survivors) gone.erase(plat::UpperCased("QVP\\" + path));
    return gone;
  }

  std::set<std::string> Gone() const {
    std::set<std::string> after;
    CollectFiles(root_, "", &after);
    std::set<std::string> gone;
    std::set_difference(before_.begin(), before_.end(), after.begin(), after.end(), std::inserter(gone, gone.end()));
    return gone;
  }

  std::string root_;
  std::string install_;
  std::set<std::string> before_;
};

const std::vector<std::string> kSharedWithVersion3 = {"BIN\\CTL3D32.DLL", "BIN\\MFC42.DLL", "KNOWBASE\\QX100.QKB",
                                                      "KNOWBASE\\QX100.QKI", "PROGRAM\\BIN\\QXLOAD.EXE"};

// What version 4 lists of version 3's, and more.
std::vector<std::string> SharedWithVersion3And(std::initializer_list<const char*> more) {
  std::vector<std::string> paths = kSharedWithVersion3;
  paths.insert(paths.end(), more.begin(), more.end());
  return paths;
}

// Version 4 retires version 3 beside a tool that no manifest lists: the first scenario below,
// and the one single cases start from, each laid out in a directory of its own name.
Scenario Version3ByVersion4(const char* name) {
  return {name,
          {{"QVP4x.EXE", kCurrentManifest}, {"QVP3x.EXE", ""}, {"TOOL.EXE", ""}},
          {1},
          {"BIN\\TOOL.DLL"},
          {"Quorvex32 Programming 3=33025,QVP3x.EXE", "Editor=1,QVEDIT.EXE"},
          {1},
          {"BIN\\QVP3x.EXE"},
          {},
          kSharedWithVersion3,
          {"Editor=1,QVEDIT.EXE", "Quorvex32 Programming 4=33025,QVP4x.EXE"}};
}

const Scenario kScenarios[] = {
    Version3ByVersion4("v3-by-v4"),
    {"own-resource",
     {{"QVP4x.EXE", kCurrentManifest},
      {"QVP22.EXE", Manifest({"\\BIN", "OLD22.DLL", "CTL3D32.DLL"})},
      {"QVP21.EXE", Manifest({"\\BIN", "QVP21.EXE", "OLD21.DLL"})}},
     {},
     {},
     {"Quorvex32 Programming 2.0=33025,QVP20.EXE", "Quorvex32 Programming 2.1=33025,QVP21.EXE",
      "Quorvex32 Programming 2.2=33025,QVP22.EXE"},
     {},
     {"BIN\\OLD22.DLL", "BIN\\OLD21.DLL", "BIN\\QVP21.EXE"},
     {},
     {},
     {"Quorvex32 Programming 2.0=33025,QVP20.EXE", "Quorvex32 Programming 4=33025,QVP4x.EXE"}},
    {"no-current",
     {{"QVP3x.EXE", ""}, {"QVP20.EXE", ""}, {"QVPOEM22.EXE", ""}},
     {1, 4, 2},
     {},
     {"Quorvex32 Programming 3=33025,QVP3x.EXE", "Quorvex32 Programming 2.0=33025,QVP20.EXE"},
     {},
     {},
     {},
     {},
     {"Quorvex32 Programming 3=33025,QVP3x.EXE", "Quorvex32 Programming 2.0=33025,QVP20.EXE"}},
    {"dde-server",
     {{"QVP4x.EXE", kCurrentManifest}, {"QVPROG.EXE", ""}, {"QVDDE.EXE", ""}},
     {5, 6},
     {},
     {"Quorvex Programming=1,QVPROG.EXE"},
     {5},
     {"BIN\\QVPROG.EXE"},
     {6},
     PathsOf(kCurrentManifest),
     {"Quorvex32 Programming 4=33025,QVP4x.EXE"}},
    {"both-lines",
     {{"QVP4x.EXE", kCurrentManifest}, {"qvpoem4x.exe", kCurrentManifest}, {"QVP3x.EXE", ""}, {"QVPOEM22.EXE", ""}},
     {1, 2},
     {},
     {"Quorvex32 Programming 3=33025,QVP3x.EXE", "QVP 2.2 OEM Edition=33281,QVPOEM22.EXE"},
     {1, 2},
     {"BIN\\QVP3x.EXE", "BIN\\QVPOEM22.EXE"},
     {},
     PathsOf(kCurrentManifest),
     {"Quorvex32 Programming 4=33025,QVP4x.EXE", "QVP 4 OEM Edition=33281,QVPOEM4x.EXE"}},
    {"other-line-keeps",
     {{"QVP4x.EXE", kCurrentManifest}, {"QVP3x.EXE", ""}, {"QVPOEM22.EXE", ""}},
     {1, 2},
     {},
     {"Quorvex32 Programming 3=33025,QVP3x.EXE", "QVP 2.2 OEM Edition=33281,QVPOEM22.EXE"},
     {1},
     {"BIN\\QVP3x.EXE"},
     {2},
     PathsOf(kCurrentManifest),
     {"QVP 2.2 OEM Edition=33281,QVPOEM22.EXE", "Quorvex32 Programming 4=33025,QVP4x.EXE"}},
    {"hostile",
     {{"QVP4x.EXE", kCurrentManifest},
      {"QVP20.EXE",
       Manifest({"..\\OUTSIDE.TXT", "C:\\QVCANARY.TXT", "\\..\\OUT", "ESC1.TXT", "\\BIN\\..\\..", "ESC2.TXT",
                 "\\BIN/../..", "ESC3.TXT", "\\\\?\\C:\\", "QVCANARY.TXT", "\\C:", "QVCANARY.TXT", "\\BIN",
                 "..\\..\\ESC4.TXT", "../ESC5.TXT", "/QVCANARY.TXT", "NUL", "CON.TXT", "com1", "*.*", "...",
                 "GOOD.DLL", "\\...", "ESC6.TXT", "\\KNOWBASE", "KB.DAT"})}},
     {},
     {"BIN\\OTHER.DAT", "ESC5.TXT", "..\\OUTSIDE.TXT", "..\\OUT\\ESC1.TXT", "..\\ESC2.TXT", "..\\ESC3.TXT",
      "..\\ESC4.TXT"},
     {"Quorvex32 Programming 2.0=33025,QVP20.EXE"},
     {},
     {"BIN\\GOOD.DLL", "KNOWBASE\\KB.DAT"},
     {},
     {},
     {"Quorvex32 Programming 4=33025,QVP4x.EXE"}},
    // No BIN at all: no line takes part; only the knowledge-base files go.
    {"no-bin",
     {},
     {},
     {"README3.TXT", "HELP\\QVP3.HLP", "PROGRAM\\BIN\\QXLOAD.EXE"},
     {"Quorvex32 Programming 3=33025,QVP3x.EXE"},
     {},
     {},
     {},
     {},
     {"Quorvex32 Programming 3=33025,QVP3x.EXE"}},
    // Programs with neither a manifest nor a known name: a file like any other, deleted when only a
    // retired manifest lists it, kept when none does.
    {"helpers",
     {{"QVP4x.EXE", kCurrentManifest},
      {"QVP22.EXE", Manifest({"\\BIN", "HELPER22.EXE", "OLD22.DLL"})},
      {"HELPER22.EXE", ""},
      {"MYTOOL.EXE", ""}},
     {},
     {},
     {"Quorvex32 Programming 2.2=33025,QVP22.EXE"},
     {},
     {"BIN\\HELPER22.EXE", "BIN\\OLD22.DLL"},
     {},
     {},
     {"Quorvex32 Programming 4=33025,QVP4x.EXE"}},
};

// The six built-in manifests: files per section as the package's releases had them, names of
// at most 12 characters, each list ended by its empty string, bound to the main executables of
// one release (both lines) or to the DDE server.
TEST(BuiltInManifests, HaveTheirReleasesLayouts) {
  struct Row {
    int number;
    std::vector<std::pair<std::string, int>> sections;  // "" is the installation directory
    const char* boundTo[2];
  } rows[] = {
      {1, {{"", 3}, {"\\BIN", 31}, {"\\HELP", 4}, {"\\KNOWBASE", 34}, {"\\PROGRAM\\BIN", 18}}, {"QVP3x.EXE", "qvpoem3x.exe"}},
      {2, {{"", 2}, {"\\BIN", 37}, {"\\HELP", 4}, {"\\KNOWBASE", 34}, {"\\PROGRAM\\BIN", 10}}, {"QVP22.EXE", "QVPOEM22.EXE"}},
      {3, {{"", 2}, {"\\BIN", 34}, {"\\HELP", 4}, {"\\KNOWBASE", 34}, {"\\PROGRAM\\BIN", 10}}, {"QVP21.EXE", "QVPOEM21.EXE"}},
      {4, {{"", 2}, {"\\BIN", 34}, {"\\HELP", 4}, {"\\KNOWBASE", 34}, {"\\PROGRAM\\BIN", 10}}, {"qvp20.exe", "QVPOEM20.EXE"}},
      {5, {{"", 2}, {"\\bin", 34}, {"\\hlp", 4}, {"\\knowbase", 20}, {"\\program\\bin", 20}}, {"QVPROG.EXE", "QVPOEM.EXE"}},
      {6, {{"", 2}, {"\\bin", 20}, {"\\help", 3}, {"\\ddesamp", 10}}, {"QVDDE.EXE", "qvdde.exe"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.number);
    const BuiltInManifest& m = kBuiltInManifests[row.number - 1];
    EXPECT_EQ(row.number, m.number);
    ASSERT_GE(m.size, 2u);
    EXPECT_EQ(std::string(2, '\0'), std::string(m.bytes + m.size - 2, 2));
    std::vector<std::pair<std::string, int>> sections = {{"", 0}};
    std::set<std::string> names;
    for (std::size_t at = 0; at + 1 < m.size; at += std::strlen(m.bytes + at) + 1) {
      const std::string part = m.bytes + at;
      if (part[0] == '\\') {
        sections.push_back({part, 0});
      } else {
        EXPECT_LE(part.size(), 12u) << part;
        EXPECT_TRUE(names.insert(plat::UpperCased(sections.back().first + "\\" + part)).second) << "twice: " << part;
        ++sections.back().second;
      }
    }
    EXPECT_EQ(row.sections, sections);
    for (const char* exe : row.boundTo) EXPECT_EQ(&m, FindBuiltInManifest(exe)) << exe;
  }
  EXPECT_EQ(nullptr, FindBuiltInManifest("QVP4x.EXE"));
  EXPECT_EQ(nullptr, FindBuiltInManifest("QVPOEM4x.EXE"));
  EXPECT_EQ(nullptr, FindBuiltInManifest("QVP3x.EXE.BAK"));
}

// Other names of what a remaining program needs, in a retired program's manifest: a slash for a
// backslash, a trailing dot, a stream, the remaining main executable itself, a hard link.
TEST_F(Retirement, KeepsOtherNamesOfWhatRemainingProgramsNeed) {
  Scenario s = {"aliases",
                {{"QVP4x.EXE", kCurrentManifest},
                 {"QVP20.EXE", Manifest({"BIN/QVCORE40.DLL", "\\BIN", "QVCORE40.DLL.", "QVUI40.DLL::$DATA", "QVP4x.EXE",
                                         "ALIAS.DLL", "GONE.DLL", "\\BIN/", "QVUI40.DLL"})}},
                {},
                {"BIN\\GONE.DLL"},
                {"Quorvex32 Programming 2.0=33025,QVP20.EXE"},
                {},
                {"BIN\\GONE.DLL"},
                {},
                {},
                {"Quorvex32 Programming 4=33025,QVP4x.EXE"}};
  root_ = FreshDir("retire-aliases");
  ASSERT_TRUE(MakeFile(root_ + "QVP\\BIN\\QVUI40.DLL", "needed"));
  ASSERT_TRUE(plat::MakeHardLink((root_ + "QVP\\BIN\\QVUI40.DLL").c_str(), (root_ + "QVP\\BIN\\ALIAS.DLL").c_str()));
  LayOut(s);
  const RetirementPlan plan = PlanRetirement(install_.c_str());
  EXPECT_EQ(2u, plan.keptInUse.size()) << "the main executable and the hard link";
  RetireOldVersions(install_.c_str());
  EXPECT_EQ(ExpectedGone(s), Gone());
  EXPECT_EQ(s.appletsAfter, ReadApplets());
  EXPECT_EQ("needed", ReadFile(install_ + "BIN\\QVUI40.DLL").value_or(""));
}

// A remaining program that spells its files in ways Windows reads as the same names (doubled
// separators, a section's trailing separator, a dot or blank at a name's end) still needs them:
// the retired version's plain "MFC42.DLL" does not bring them to 0.
TEST_F(Retirement, KeepsFilesARemainingProgramSpellsOtherwise) {
  Scenario s = {"spellings",
                {{"QVP4x.EXE", kCurrentManifest}, {"QVP3x.EXE", ""}},
                {1},
                {},
                {"Quorvex32 Programming 3=33025,QVP3x.EXE"},
                {1},
                {"BIN\\QVP3x.EXE"},
                {},
                {"BIN\\MFC42.DLL", "BIN\\CTL3D32.DLL", "KNOWBASE\\QX100.QKB", "PROGRAM\\BIN\\QXLOAD.EXE", "QV300.INI"},
                {"Quorvex32 Programming 4=33025,QVP4x.EXE"}};
  LayOut(s);
  ASSERT_TRUE(MakeProgram(install_ + "BIN\\QVP4x.EXE",
                          Manifest({"BIN\\\\MFC42.DLL.", "QV300.INI ", "\\BIN/", "CTL3D32.DLL. ", "\\\\KNOWBASE\\",
                                    "QX100.QKB", "\\PROGRAM\\\\BIN.", "QXLOAD.EXE"})));
  const RetirementPlan plan = PlanRetirement(install_.c_str());
  EXPECT_TRUE(plan.passedOver.empty()) << plan.passedOver.front().entry << ": " << plan.passedOver.front().reason;
  RetireOldVersions(install_.c_str());
  EXPECT_EQ(ExpectedGone(s), Gone());
  EXPECT_EQ(s.appletsAfter, ReadApplets());
}

// A manifest resource that ends in a string without its zero: the cut string is no entry.
TEST_F(Retirement, PassesOverAStringCutOffAtTheResourcesEnd) {
  std::string manifest("\\BIN\0GONE21.DLL\0", 16);
  const std::string cut = "CUT21.DLL";
  const std::string last("\\BIN\0", 5);
  std::size_t room = 4096 - manifest.size() - last.size() - cut.size();
  while (room % 5 != 0) {  // sections of 6 bytes, then of 5, fill the resource to its end
    manifest += std::string("\\HELP\0", 6);
    room -= 6;
  }
  for (; room > 0; room -= 5) manifest += last;
  manifest += last + cut;
  ASSERT_EQ(4096u, manifest.size());
  Scenario s = {"cut-string",
                {{"QVP4x.EXE", kCurrentManifest}, {"QVP21.EXE", ""}},
                {},
                {"BIN\\GONE21.DLL", "BIN\\CUT21.DLL"},
                {},
                {},
                {"BIN\\GONE21.DLL"},
                {},
                {},
                {"Quorvex32 Programming 4=33025,QVP4x.EXE"}};
  LayOut(s);
  ASSERT_TRUE(MakeProgram(install_ + "BIN\\QVP21.EXE", manifest));
  before_.clear();
  CollectFiles(root_, "", &before_);
  RetireOldVersions(install_.c_str());
  EXPECT_EQ(ExpectedGone(s), Gone());
}

TEST_F(Retirement, DeletesWhatOnlyRetiredVersionsNeeded) {
  ASSERT_TRUE(WriteFile("C:\\QVCANARY.TXT", "not the package's"));
  for (const Scenario& s : kScenarios) {
    SCOPED_TRACE(s.name);
    LayOut(s);
    RetireOldVersions(install_.c_str());
    EXPECT_EQ(ExpectedGone(s), Gone());
    EXPECT_EQ(s.appletsAfter, ReadApplets());
  }
  EXPECT_TRUE(Exists("C:\\QVCANARY.TXT"));
  plat::DeleteFileAt("C:\\QVCANARY.TXT");
}

// The plan changes nothing, and names what the clean-up then deletes; a second clean-up in the
// same process starts afresh and finds nothing more to do.
TEST_F(Retirement, PlanFirstThenTheSameAgain) {
  const Scenario& s = kScenarios[0];
  LayOut(s);
  const RetirementPlan plan = PlanRetirement(install_.c_str());
  EXPECT_EQ(std::set<std::string>{}, Gone());
  EXPECT_EQ(s.appletsBefore, ReadApplets());
  std::set<std::string> planned;
  for (const std::string& path : plan.deletions) planned.insert(plat::UpperCased(path.substr(root_.size())));
  for (const std::string& path : plan.knowledgeBase) planned.insert(plat::UpperCased(path.substr(root_.size())));
  EXPECT_EQ(ExpectedGone(s), planned);
  // The retired main executable goes last.
  ASSERT_FALSE(plan.deletions.empty());
  EXPECT_EQ(plat::UpperCased(install_ + "BIN\\QVP3x.EXE"), plat::UpperCased(plan.deletions.back()));

  RetireOldVersions(install_.c_str());
  EXPECT_EQ(ExpectedGone(s), Gone());
  const std::set<std::string> afterFirst = [&] {
    std::set<std::string> files;
    CollectFiles(root_, "", &files);
    return files;
  }();
  RetireOldVersions(install_.c_str());
  std::set<std::string> afterSecond;
  CollectFiles(root_, "", &afterSecond);
  EXPECT_EQ(afterFirst, afterSecond);
  EXPECT_EQ(s.appletsAfter, ReadApplets());
}

// A change the clean-up could not make keeps the retired main program, and the clean-up says it
// was not complete: the next run finds the same version to retire and finishes. Each row makes
// another change fail: a deletion of the retired version's, a knowledge-base file's, and the
// "APPLETS" rewrite (the product INI file read-only).
TEST_F(Retirement, KeepsTheRetiredMainProgramUntilEverythingElseIsDone) {
  static std::string refused;
  static int unlisted = -1;  // the handle of HELP, whose listing fails
  plat::DirectoryCalls calls = plat::SystemDirectoryCalls();
  calls.remove = [](int directory, const char* name, const plat::FileIdentity& expected) -> bool {
    return plat::UpperCased(name) != plat::UpperCased(support::BaseName(refused)) &&
           plat::SystemDirectoryCalls().remove(directory, name, expected);
  };
  calls.open_directory = [](int directory, const char* name, const plat::FileIdentity& expected) {
    const int handle = plat::SystemDirectoryCalls().open_directory(directory, name, expected);
    if (refused == "HELP" && plat::UpperCased(name) == "HELP") unlisted = handle;
    return handle;
  };
  calls.list = [](int directory, std::vector<plat::HeldEntry>* entries) {
    return directory != unlisted && plat::SystemDirectoryCalls().list(directory, entries);
  };
  const struct {
    const char* name;
    const char* refused;  // relative to the installation; null: the product INI file read-only;
                          // "HELP": the directory, which cannot be listed
  } rows[] = {
      {"keep-main-old-file", "BIN\\QVCORE30.DLL"},
      {"keep-main-knowledge-base", "KNOWBASE\\QVINDEX.BHX"},
      {"keep-main-applets", nullptr},
      {"keep-main-unlisted", "HELP"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.refused == nullptr && ReadOnlyIgnoredHere()) continue;
    const Scenario s = Version3ByVersion4(row.name);
    LayOut(s);
    refused = row.refused == nullptr ? std::string() : row.refused == std::string("HELP") ? "HELP" : install_ + row.refused;
    unlisted = -1;
    if (row.refused == nullptr) {
      ASSERT_TRUE(plat::SetReadOnly(kProductIni, true));
    }
    bool complete = true;
    {
      ScopedDirectoryCalls faulty(calls);
      complete = RetireOldVersions(install_.c_str());
    }
    plat::SetReadOnly(kProductIni, false);
    EXPECT_FALSE(complete);
    EXPECT_TRUE(Exists(install_ + "BIN\\QVP3x.EXE")) << "the retired main program, for the next run";
    if (row.refused != nullptr) {
      EXPECT_TRUE(Exists(refused == "HELP" ? install_ + "HELP\\QVP3.HLP" : refused));
    }
    EXPECT_EQ(row.refused != nullptr ? s.appletsAfter : s.appletsBefore, ReadApplets());
    refused.clear();
    EXPECT_TRUE(RetireOldVersions(install_.c_str())) << "run again";
    EXPECT_EQ(ExpectedGone(s), Gone());
    EXPECT_EQ(s.appletsAfter, ReadApplets());
  }
}

// A second clean-up in the same process starts from an empty set: what the first counted (with
// no current version in BIN, nothing retired) does not keep the files of a version the second
// retires.
TEST_F(Retirement, ASecondCleanUpStartsAfresh) {
  const Scenario s = Version3ByVersion4("second-call");
  LayOut(s);
  const std::string current = install_ + "BIN\\QVP4x.EXE";
  const auto program = ReadFile(current);
  ASSERT_TRUE(program.has_value());
  ASSERT_TRUE(plat::DeleteFileAt(current.c_str()));
  RetireOldVersions(install_.c_str());
  std::set<std::string> firstGone = {plat::UpperCased("QVP\\BIN\\QVP4x.EXE")};  // taken away above
  for (const std::string& path : kKnowledgeBase) firstGone.insert(plat::UpperCased("QVP\\" + path));
  EXPECT_EQ(firstGone, Gone());
  EXPECT_EQ(s.appletsBefore, ReadApplets());
  ASSERT_TRUE(WriteFile(current, *program));
  RetireOldVersions(install_.c_str());
  EXPECT_EQ(ExpectedGone(s), Gone());
  EXPECT_EQ(s.appletsAfter, ReadApplets());
}

// A file more programs list than an 8-bit count holds: 256 listings would wrap such a count to
// 0, and 300 to 44, which the retired version's 44 listings then bring to 0; neither may make
// the file look unused.
TEST_F(Retirement, AFileListedByHundredsOfProgramsStays) {
  std::string retired = std::string("\\BIN") + '\0' + "GONE22.DLL" + '\0';
  for (int i = 0; i < 44; ++i) retired += std::string("CTL3D32.DLL") + '\0';
  retired += '\0';
  const struct {
    int listings;
    const char* name;
  } rows[] = {{256, "many-256"}, {300, "many-300"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.listings);
    const Scenario s = {row.name,
                        {{"QVP4x.EXE", kCurrentManifest}, {"QVP22.EXE", retired}},
                        {},
                        {},
                        {},
                        {},
                        {"BIN\\GONE22.DLL"},
                        {},
                        {},
                        {"Quorvex32 Programming 4=33025,QVP4x.EXE"}};
    root_ = FreshDir(std::string("retire-") + s.name);
    // The current version lists it once, the retired one 44 times; the other programs the rest.
    const std::string user = Manifest({"\\BIN", "CTL3D32.DLL"});
    for (int i = 0; i < row.listings - 45; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "T%03d.EXE", i);
      ASSERT_TRUE(MakeProgram(root_ + "QVP\\BIN\\" + name, user));
    }
    LayOut(s);
    RetireOldVersions(install_.c_str());
    EXPECT_TRUE(Exists(install_ + "BIN\\CTL3D32.DLL"));
    EXPECT_EQ(ExpectedGone(s), Gone());
    EXPECT_EQ(s.appletsAfter, ReadApplets());
  }
}

// An old main program whose manifest resource is under another language than the neutral one
// carries no manifest the clean-up reads: it is counted, and retired, by its built-in manifest.
TEST_F(Retirement, AResourceUnderAnotherLanguageFallsBackToTheBuiltInManifest) {
  const Scenario s = Version3ByVersion4("other-language");
  LayOut(s);
  const auto bytes = ReadFile(std::string(support::OwnBinDirectory()) + "images\\other_language.exe");
  ASSERT_TRUE(bytes.has_value());
  ASSERT_TRUE(WriteFile(install_ + "BIN\\QVP3x.EXE", *bytes));
  const RetirementPlan plan = PlanRetirement(install_.c_str());
  bool seen = false;
  for (const CountedProgram& program : plan.programs) {
    if (plat::UpperCased(program.name) != "QVP3X.EXE") continue;
    seen = true;
    EXPECT_EQ(ManifestSource::kBuiltIn, program.source);
    EXPECT_EQ(1, program.builtIn);
  }
  EXPECT_TRUE(seen);
  RetireOldVersions(install_.c_str());
  EXPECT_EQ(ExpectedGone(s), Gone());
  EXPECT_EQ(s.appletsAfter, ReadApplets());
}

// A FIFO under a program's name in BIN is no program to read: the clean-up does not wait on it.
// Should it wait, the test opens the FIFO's other end itself to let it go, and fails.
TEST_F(Retirement, AFifoInBinHoldsNothingUp) {
#ifdef _WIN32
  GTEST_SKIP() << "a FIFO is the host's; Windows has none under a file's name";
#else
  const Scenario s = Version3ByVersion4("fifo");
  LayOut(s);
  std::string host;
  ASSERT_TRUE(plat::posix::HostPath((install_ + "BIN").c_str(), &host));
  host += "/PIPE.EXE";
  ASSERT_EQ(0, mkfifo(host.c_str(), 0644));
  before_.clear();
  CollectFiles(root_, "", &before_);
  const std::string installDir = install_;
  auto cleanUp = std::async(std::launch::async, [installDir] { RetireOldVersions(installDir.c_str()); });
  if (cleanUp.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    ADD_FAILURE() << "the clean-up waits on the FIFO";
    const int fd = open(host.c_str(), O_RDWR | O_NONBLOCK);
    cleanUp.wait();
    if (fd >= 0) close(fd);
  }
  EXPECT_EQ(ExpectedGone(s), Gone());
  EXPECT_EQ(s.appletsAfter, ReadApplets());
#endif
}

// Directories of the installation that are links to elsewhere (drive D:\\LINKEDQVP of the test
// machine: HELP, KNOWBASE and PROJECTS lead to D:\\HELPELSEWHERE, D:\\KBELSEWHERE and
// D:\\PROJELSEWHERE): nothing is deleted through them, however a manifest spells the path.
TEST_F(Retirement, DeletesNothingThroughALinkedDirectory) {
  const std::string install = "D:\\LINKEDQVP\\";
  ASSERT_TRUE(plat::IsLinkName("D:\\LINKEDQVP\\HELP"));
  ASSERT_TRUE(MakeProgram(install + "BIN\\QVP4x.EXE", kCurrentManifest));
  ASSERT_TRUE(MakeProgram(install + "BIN\\QVP3x.EXE", ""));
  ASSERT_TRUE(MakeProgram(install + "BIN\\QVP22.EXE", Manifest({"help/EXTRA.HLP", "\\BIN", "GONE22.DLL"})));
  ASSERT_TRUE(MakeFile(install + "BIN\\GONE22.DLL"));
  const RetirementPlan plan = PlanRetirement(install.c_str());
  // HELP: the four of release 3 and EXTRA.HLP; KNOWBASE: release 3's 34 but the two the current
  // version lists, and the three knowledge-base files.
  EXPECT_EQ(5u + 32u + 3u, plan.keptBehindLinks.size());
  RetireOldVersions(install.c_str());
  for (const char* name : {"HELPELSEWHERE\\QVP3.HLP", "HELPELSEWHERE\\QVP3.CNT", "HELPELSEWHERE\\QVINSTR3.HLP",
                           "HELPELSEWHERE\\QVCOMM3.HLP", "HELPELSEWHERE\\EXTRA.HLP", "KBELSEWHERE\\QVINDEX.BHX"}) {
    EXPECT_TRUE(Exists(std::string("D:\\") + name)) << name;
  }
  EXPECT_FALSE(Exists(install + "BIN\\QVP3x.EXE"));
  EXPECT_FALSE(Exists(install + "BIN\\GONE22.DLL"));
}

// A failed deletion is passed over, and the rest still happens, but for the retired main
// programs: they stay, so that the next run retires the same versions and finishes, and the
// clean-up says it was not complete. A program that cannot be read falls back to its built-in
// manifest by name. When the current version's own program cannot be read either, what it needs
// is unknown: no counted file is deleted, while the "APPLETS" keys change and the knowledge-base
// files go as always.
TEST_F(Retirement, PassesOverFailuresOfTheFileCalls) {
  static std::string refused;
  static bool currentMapped = false;
  plat::DirectoryCalls calls = plat::SystemDirectoryCalls();
  calls.remove = [](int directory, const char* name, const plat::FileIdentity& expected) -> bool {
    return plat::UpperCased(name) != plat::UpperCased(support::BaseName(refused)) &&
           plat::SystemDirectoryCalls().remove(directory, name, expected);
  };
  // The programs that have a built-in manifest, and the current one unless it may be read.
  calls.open_file = [](int directory, const char* name, int* error) -> int {
    const std::string program = plat::UpperCased(name);
    if (program == "QVP3X.EXE" || program == "QVP20.EXE" || (!currentMapped && program == "QVP4X.EXE")) {
      *error = plat::kErrAccess;
      return -1;
    }
    return plat::SystemDirectoryCalls().open_file(directory, name, error);
  };
  // QVP3x.EXE's and QVP20.EXE's manifest resources are never read: opening them is refused.
  struct Row {
    bool currentMapped;
    const char* refused;  // relative to the installation
    Scenario s;
  } rows[] = {
      {true, "BIN\\QVCORE30.DLL",
       {"faults-old-unmapped",
        {{"QVP4x.EXE", kCurrentManifest}, {"QVP3x.EXE", Manifest({"\\BIN", "ONLYRES.DLL"})}, {"TOOL.EXE", ""},
         {"QVP20.EXE", Manifest({"\\BIN", "OLD20.DLL"})}},
        {1, 4}, {"BIN\\TOOL.DLL"}, {"Quorvex32 Programming 3=33025,QVP3x.EXE", "Editor=1,QVEDIT.EXE"},
        {1, 4}, {}, {}, SharedWithVersion3And({"BIN\\QVCORE30.DLL"}),
        {"Editor=1,QVEDIT.EXE", "Quorvex32 Programming 4=33025,QVP4x.EXE"}}},
      {false, "KNOWBASE\\QVINDEX.BHX",
       {"faults-none-mapped",
        {{"QVP4x.EXE", kCurrentManifest}, {"QVP3x.EXE", Manifest({"\\BIN", "ONLYRES.DLL"})}, {"TOOL.EXE", ""},
         {"QVP20.EXE", Manifest({"\\BIN", "OLD20.DLL"})}},
        {1, 4}, {"BIN\\TOOL.DLL"}, {"Quorvex32 Programming 3=33025,QVP3x.EXE", "Editor=1,QVEDIT.EXE"},
        {}, {}, {}, SharedWithVersion3And({"KNOWBASE\\QVINDEX.BHX"}),
        {"Editor=1,QVEDIT.EXE", "Quorvex32 Programming 4=33025,QVP4x.EXE"}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.s.name);
    const Scenario& s = row.s;
    LayOut(s);
    refused = install_ + row.refused;
    currentMapped = row.currentMapped;
    bool complete = true;
    const RetirementPlan plan = [&] {
      ScopedDirectoryCalls faulty(calls);
      RetirementPlan planned = PlanRetirement(install_.c_str());
      complete = RetireOldVersions(install_.c_str());
      return planned;
    }();
    EXPECT_FALSE(complete) << "a file it should have deleted is still there";
    EXPECT_EQ(ExpectedGone(s), Gone());
    EXPECT_EQ(s.appletsAfter, ReadApplets());
    EXPECT_TRUE(Exists(install_ + "BIN\\ONLYRES.DLL"));
    EXPECT_TRUE(Exists(install_ + "BIN\\OLD20.DLL"));
    EXPECT_EQ(row.currentMapped, plan.deletionsWithheld.empty()) << plan.deletionsWithheld;
    EXPECT_EQ(row.currentMapped, plan.withheld.empty());
    EXPECT_EQ(row.currentMapped, !plan.retiredPrograms.empty());
  }
}

// The current version's main program is in BIN, but no manifest comes out of it: it carries
// none, it is cut short, it is no image. What it needs is unknown, so no counted file is
// deleted (not even the retired main programs), the plan says why, and the rest of the
// clean-up happens as always. Either line's current program withholds the deletions of both.
TEST_F(Retirement, AnUnreadableCurrentProgramDeletesNothing) {
  const std::string images = std::string(support::OwnBinDirectory()) + "images\\";
  const std::string placeholder = ReadFile(images + "placeholder.exe").value_or("");
  ASSERT_GT(placeholder.size(), 1024u);
  struct Row {
    const char* name;
    const char* unreadable;  // the current program whose bytes are replaced
    std::string bytes;
    std::vector<Program> programs;
    std::vector<std::string> appletsAfter;
  } rows[] = {
      {"no-resource", "QVP4x.EXE", ReadFile(images + "no_manifest.exe").value_or(""),
       {{"QVP4x.EXE", kCurrentManifest}, {"QVP3x.EXE", ""}, {"QVPOEM22.EXE", ""}},
       {"QVP 2.2 OEM Edition=33281,QVPOEM22.EXE", "Quorvex32 Programming 4=33025,QVP4x.EXE"}},
      {"cut-short", "QVP4x.EXE", placeholder.substr(0, 1024),
       {{"QVP4x.EXE", kCurrentManifest}, {"QVP3x.EXE", ""}, {"QVPOEM22.EXE", ""}},
       {"QVP 2.2 OEM Edition=33281,QVPOEM22.EXE", "Quorvex32 Programming 4=33025,QVP4x.EXE"}},
      {"no-image", "QVP4x.EXE", "MZ, and nothing an image holds",
       {{"QVP4x.EXE", kCurrentManifest}, {"QVP3x.EXE", ""}, {"QVPOEM22.EXE", ""}},
       {"QVP 2.2 OEM Edition=33281,QVPOEM22.EXE", "Quorvex32 Programming 4=33025,QVP4x.EXE"}},
      {"empty", "QVP4x.EXE", "",
       {{"QVP4x.EXE", kCurrentManifest}, {"QVP3x.EXE", ""}, {"QVPOEM22.EXE", ""}},
       {"QVP 2.2 OEM Edition=33281,QVPOEM22.EXE", "Quorvex32 Programming 4=33025,QVP4x.EXE"}},
      // The OEM line's current program is there too.
      {"oem-no-resource", "QVPOEM4x.EXE", ReadFile(images + "no_manifest.exe").value_or(""),
       {{"QVP4x.EXE", kCurrentManifest}, {"QVP3x.EXE", ""}, {"QVPOEM22.EXE", ""}, {"QVPOEM4x.EXE", kCurrentManifest}},
       {"Quorvex32 Programming 4=33025,QVP4x.EXE", "QVP 4 OEM Edition=33281,QVPOEM4x.EXE"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Scenario s = {row.name,
                        row.programs,
                        {1, 2},
                        {},
                        {"Quorvex32 Programming 3=33025,QVP3x.EXE", "QVP 2.2 OEM Edition=33281,QVPOEM22.EXE"},
                        {},
                        {},
                        {},
                        {},
                        row.appletsAfter};
    LayOut(s);
    ASSERT_TRUE(WriteFile(install_ + "BIN\\" + row.unreadable, row.bytes));
    const RetirementPlan plan = PlanRetirement(install_.c_str());
    EXPECT_TRUE(plan.deletions.empty());
    EXPECT_NE(std::string::npos, plan.deletionsWithheld.find(row.unreadable)) << plan.deletionsWithheld;
    std::set<std::string> withheld;
    for (const std::string& path : plan.withheld) withheld.insert(plat::UpperCased(path.substr(root_.size())));
    EXPECT_EQ(1u, withheld.count(plat::UpperCased("QVP\\BIN\\QVP3x.EXE")));
    RetireOldVersions(install_.c_str());
    EXPECT_EQ(ExpectedGone(s), Gone());
    EXPECT_EQ(s.appletsAfter, ReadApplets());
  }
}

// A retired program is counted down by the list it was counted up by, even when its file cannot
// be read a second time: its resource was read once, and its built-in manifest never counts.
TEST_F(Retirement, CountsDownByTheListItCountedUp) {
  static int opens = 0;
  plat::DirectoryCalls calls = plat::SystemDirectoryCalls();
  calls.open_file = [](int directory, const char* name, int* error) -> int {
    if (plat::UpperCased(name) == "QVP3X.EXE" && opens++ > 0) {
      *error = plat::kErrAccess;
      return -1;
    }
    return plat::SystemDirectoryCalls().open_file(directory, name, error);
  };
  Scenario s = {"same-list",
                {{"QVP4x.EXE", kCurrentManifest}, {"QVP3x.EXE", Manifest({"\\BIN", "ONLYRES.DLL"})}},
                {1},
                {},
                {},
                {},
                {"BIN\\ONLYRES.DLL"},
                {},
                {},
                {"Quorvex32 Programming 4=33025,QVP4x.EXE"}};
  LayOut(s);
  opens = 0;
  {
    ScopedDirectoryCalls counting(calls);
    RetireOldVersions(install_.c_str());
  }
  EXPECT_EQ(1, opens) << "the program is read once";
  EXPECT_EQ(ExpectedGone(s), Gone());
}

// DoRestoreInfo as the installer script calls it.
class RestoreInfo : public LibraryTest {
 protected:
  void SetUp() override {
    ASSERT_NE(nullptr, s_library) << kLibraryFile;
    restore_ = Export<DoRestoreInfoCall>("DoRestoreInfo");
    ASSERT_NE(nullptr, restore_);
  }
  DoRestoreInfoCall restore_ = nullptr;
};

TEST_F(RestoreInfo, MarksTheSampleProjectsWhenAskedAndAlwaysCleansUp) {
  for (const char* installDir : {"D:\\RESTORE0", "D:\\RESTORE1\\", "E:\\"}) {
    for (int registerSamples : {0, 1}) {
      SCOPED_TRACE(std::string(installDir) + " " + std::to_string(registerSamples));
      std::string dir = installDir;
      if (dir.back() != '\\') dir += '\\';
      // Another program's mark, and a sample project's mark that says it is not one.
      const std::string foreign = "D:\\ELSEWHERE\\PROJECTS\\PLANT.PRJ=1";
      const std::string seeded = dir + "PROJECTS\\" + kSampleProjects[1] + ".PRJ";
      WriteApplets({"Quorvex32 Programming 3=33025,QVP3x.EXE"}, {foreign, seeded + "=0"});
      ASSERT_TRUE(MakeProgram(dir + "BIN\\QVP4x.EXE", kCurrentManifest));
      ASSERT_TRUE(MakeProgram(dir + "BIN\\QVP3x.EXE", ""));
      for (const char* project : kSampleProjects) {
        for (const char* extension : {".PRJ", ".ESX", ".LCX", ".SCX"}) {
          // The first project has no project file: it is marked all the same.
          if (project == kSampleProjects[0] && std::strcmp(extension, ".PRJ") == 0) continue;
          ASSERT_TRUE(MakeFile(dir + "PROJECTS\\" + project + extension));
        }
      }
      ASSERT_TRUE(MakeFile(dir + "PROJECTS\\MINE.ESX"));
      for (int call = 0; call < 2; ++call) {
        EXPECT_EQ(0, restore_("not used", installDir, registerSamples));
        std::set<std::string> marks = {foreign, seeded + (registerSamples != 0 ? "=1" : "=0")};
        for (const char* project : kSampleProjects) {
          if (registerSamples != 0) marks.insert(dir + "PROJECTS\\" + project + ".PRJ=1");
          for (const char* extension : {".ESX", ".LCX", ".SCX"}) {
            EXPECT_EQ(registerSamples == 0, Exists(dir + "PROJECTS\\" + project + extension)) << project << extension;
          }
          if (project != kSampleProjects[0]) {
            EXPECT_TRUE(Exists(dir + "PROJECTS\\" + project + ".PRJ"));
          }
        }
        const std::vector<std::string> projects = ReadProjects();
        EXPECT_EQ(marks, std::set<std::string>(projects.begin(), projects.end()));
        EXPECT_EQ(marks.size(), projects.size()) << "a key twice";
        EXPECT_TRUE(Exists(dir + "PROJECTS\\MINE.ESX"));
        EXPECT_FALSE(Exists(dir + "BIN\\QVP3x.EXE"));
        EXPECT_EQ(std::vector<std::string>{"Quorvex32 Programming 4=33025,QVP4x.EXE"}, ReadApplets());
      }
      // The next round starts from files of its own; the drive's root is left as it was.
      for (const char* project : kSampleProjects) {
        for (const char* extension : {".PRJ", ".ESX", ".LCX", ".SCX"}) {
          plat::DeleteFileAt((dir + "PROJECTS\\" + project + extension).c_str());
        }
      }
      plat::DeleteFileAt((dir + "PROJECTS\\MINE.ESX").c_str());
      plat::DeleteFileAt((dir + "BIN\\QVP4x.EXE").c_str());
    }
  }
}

// A PROJECTS directory that is a link (D:\\LINKEDQVP\\PROJECTS of the test machine): the marks
// are written, and nothing is deleted through it.
TEST_F(RestoreInfo, MarksButDeletesNothingThroughALinkedProjectsDirectory) {
  WriteApplets({});
  EXPECT_EQ(0, restore_(nullptr, "D:\\LINKEDQVP", 1));
  EXPECT_TRUE(Exists("D:\\PROJELSEWHERE\\CONVEYOR.ESX"));
  const std::vector<std::string> marks = ReadProjects();
  EXPECT_NE(marks.end(), std::find(marks.begin(), marks.end(), "D:\\LINKEDQVP\\PROJECTS\\CONVEYOR.PRJ=1"));
}

// A mark that would not fit is not written cut short; an empty directory does nothing at all.
TEST_F(RestoreInfo, LeavesAloneWhatItCannotNameWhole) {
  WriteApplets({"Keep=1,KEEP.EXE"});
  EXPECT_EQ(0, restore_(nullptr, "", 1));
  EXPECT_EQ(std::vector<std::string>{}, ReadProjects());
  EXPECT_EQ(std::vector<std::string>{"Keep=1,KEEP.EXE"}, ReadApplets());

  // 151 characters fit a key exactly: "<dir>PROJECTS\CONVEYOR.PRJ"; one more, and the projects
  // of eight-letter names are passed over while "MIXER" still fits.
  const std::size_t suffix = std::strlen("PROJECTS\\CONVEYOR.PRJ");
  const std::string base = FreshDir("long-marks");
  const std::string fits = base + std::string(151 - suffix - base.size() - 1, 'L') + "\\";
  const std::string tooLong = base + std::string(151 - suffix - base.size(), 'M') + "\\";
  ASSERT_EQ(151u, fits.size() + suffix);
  for (const std::string& dir : {fits, tooLong}) {
    ASSERT_TRUE(MakeFile(dir + "PROJECTS\\CONVEYOR.ESX"));
    ASSERT_TRUE(MakeFile(dir + "PROJECTS\\MIXER.ESX"));
    EXPECT_EQ(0, restore_(nullptr, dir.c_str(), 1));
  }
  const std::vector<std::string> marks = ReadProjects();
  auto marked = [&](const std::string& key) { return std::find(marks.begin(), marks.end(), key + "=1") != marks.end(); };
  EXPECT_TRUE(marked(fits + "PROJECTS\\CONVEYOR.PRJ"));
  EXPECT_FALSE(Exists(fits + "PROJECTS\\CONVEYOR.ESX"));
  EXPECT_TRUE(marked(tooLong + "PROJECTS\\MIXER.PRJ"));
  EXPECT_FALSE(Exists(tooLong + "PROJECTS\\MIXER.ESX"));
  EXPECT_TRUE(Exists(tooLong + "PROJECTS\\CONVEYOR.ESX"));
  for (const std::string& mark : marks) {
    EXPECT_TRUE(mark.size() <= 151 + 2) << mark;  // "=1"
    EXPECT_EQ(std::string::npos, mark.find("CONVEYOR.PR=")) << mark;
  }
}

}  // namespace

namespace {

void Put16(std::string& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 2; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void Put32(std::string& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A 32-bit image of our own making whose only resource is the manifest given, of any size: the
// DOS header, the PE headers, one resource section with the tree type 7777, name 100, language 0.
// With declared larger than the manifest, the headers give that size, and only the manifest's
// bytes are made: the caller lays the image at the start of a file large enough.
std::string ImageWithManifest(const std::string& manifest, std::size_t declared = 0) {
  const std::size_t optional = 0x40 + 4 + 20;
  const std::size_t section = optional + 224;
  const std::size_t raw = 0x400;
  const std::uint32_t rva = 0x1000;
  const std::size_t data = 0x58;
  const std::size_t size = declared > manifest.size() ? declared : manifest.size();
  const std::size_t rawSize = (data + size + 0x1FF) & ~std::size_t{0x1FF};
  std::string b(declared > manifest.size() ? raw + data + manifest.size() : raw + rawSize, '\0');
  b[0] = 'M';
  b[1] = 'Z';
  Put32(b, 0x3C, 0x40);
  b.replace(0x40, 4, std::string("PE\0\0", 4));
  Put16(b, 0x44, 0x14C);    // i386
  Put16(b, 0x46, 1);        // one section
  Put16(b, 0x54, 224);      // the optional header's size
  Put16(b, 0x56, 0x0102);
  Put16(b, optional, 0x10B);
  Put32(b, optional + 92, 16);  // data directories
  Put32(b, optional + 96 + 16, rva);
  Put32(b, optional + 96 + 20, static_cast<std::uint32_t>(data + size));
  b.replace(section, 5, ".rsrc");
  Put32(b, section + 8, static_cast<std::uint32_t>(rawSize));
  Put32(b, section + 12, rva);
  Put32(b, section + 16, static_cast<std::uint32_t>(rawSize));
  Put32(b, section + 20, static_cast<std::uint32_t>(raw));
  Put32(b, section + 36, 0x40000040);
  auto directory = [&](std::size_t at, std::uint32_t id, std::uint32_t target) {
    Put16(b, raw + at + 14, 1);  // one entry with an integer identifier
    Put32(b, raw + at + 16, id);
    Put32(b, raw + at + 20, target);
  };
  directory(0x00, 7777, 0x80000000u | 0x18);
  directory(0x18, 100, 0x80000000u | 0x30);
  directory(0x30, 0, 0x48);
  Put32(b, raw + 0x48, rva + static_cast<std::uint32_t>(data));
  Put32(b, raw + 0x4C, static_cast<std::uint32_t>(size));
  b.replace(raw + data, manifest.size(), manifest);
  return b;
}

// A manifest list of count names in a section of its own, none of them on the disk: the bulk of a
// large manifest.
std::string ManyNames(const char* section, std::size_t count) {
  std::string list = std::string(section) + '\0';
  char name[32];
  for (std::size_t i = 0; i < count; ++i) {
    std::snprintf(name, sizeof name, "N%07zu.DAT", i);
    list += std::string(name) + '\0';
  }
  return list;
}

// Test hooks on the held directories: a BIN listing that does not show one program (renamed
// away while BIN was listed), and a program that is there but may not be read.
std::string g_hiddenFromListing;
std::string g_unreadableProgram;
plat::DirectoryCalls HookedDirectoryCalls() {
  plat::DirectoryCalls calls = plat::SystemDirectoryCalls();
  calls.list = [](int directory, std::vector<plat::HeldEntry>* entries) -> bool {
    if (!plat::SystemDirectoryCalls().list(directory, entries)) return false;
    entries->erase(std::remove_if(entries->begin(), entries->end(),
                                  [](const plat::HeldEntry& e) { return plat::UpperCased(e.name) == plat::UpperCased(g_hiddenFromListing); }),
                   entries->end());
    return true;
  };
  calls.open_file = [](int directory, const char* name, int* error) -> int {
    if (plat::UpperCased(name) == plat::UpperCased(g_unreadableProgram)) {
      *error = plat::kErrAccess;
      return -1;
    }
    return plat::SystemDirectoryCalls().open_file(directory, name, error);
  };
  return calls;
}

}  // namespace

// What the clean-up decides, row by row: a program that carries its own manifest and that only a
// retired manifest lists goes; a retired program that the listing of BIN did not show is not
// retired (nor counted down); a remaining program that cannot be read withholds every deletion;
// one too large for a 32-bit address space, or with a manifest over a megabyte, still protects
// what it lists; entries that name nothing inside the installation protect nothing and hold
// nothing back.
TEST_F(Retirement, DecidesByWhatEachProgramGives) {
  const std::string version3 = "Quorvex32 Programming 3=33025,QVP3x.EXE";
  const std::string version4 = "Quorvex32 Programming 4=33025,QVP4x.EXE";
  struct Row {
    Scenario s;
    // After the layout: programs written over the laid-out files, as name and manifest.
    std::vector<Program> laterPrograms;
    unsigned long long programSize;  // when not 0, the last later program is a file this large
    const char* hiddenFromListing;
    const char* unreadable;
    bool withheld;
    std::size_t passedOver;
    std::size_t declared = 0;  // the last later program's manifest size, as its headers give it
  } rows[] = {
      {{"own-manifest-only-retired",
        {{"QVP4x.EXE", kCurrentManifest}, {"QVP3x.EXE", ""}}, {1}, {}, {version3},
        {1}, {"BIN\\QVP3x.EXE"}, {}, kSharedWithVersion3, {version4}},
       {{"QVCFG30.EXE", Manifest({"\\BIN", "QVCFG.DAT"})}}, 0, "", "", false, 0},
      {{"retired-not-listed",
        {{"QVP4x.EXE", kCurrentManifest}, {"QVP3x.EXE", ""}}, {1}, {}, {version3},
        {}, {}, {}, {}, {version3, version4}},
       {}, 0, "QVP3x.EXE", "", false, 0},
      {{"unreadable-tool",
        {{"QVP4x.EXE", kCurrentManifest}, {"QVP3x.EXE", ""}, {"QVTOOL.EXE", Manifest({"\\BIN", "QVTOOL.DAT"})}},
        {1}, {}, {version3},
        {}, {}, {}, {}, {version4}},
       {}, 0, "", "QVTOOL.EXE", true, 0},
      {{"program-past-4-gib",
        {{"QVP4x.EXE", kCurrentManifest}, {"QVP3x.EXE", ""}}, {1}, {}, {version3},
        {1}, {"BIN\\QVP3x.EXE"}, {}, SharedWithVersion3And({"BIN\\QVCORE30.DLL", "HELP\\QVP3.HLP"}), {version4}},
       {{"QVBIG.EXE", Manifest({"\\BIN", "QVCORE30.DLL", "\\HELP", "QVP3.HLP"})}}, 5ull << 30, "", "", false, 0},
      {{"manifest-past-a-megabyte",
        {{"QVP4x.EXE", kCurrentManifest}, {"QVP3x.EXE", ""}}, {1}, {}, {version3},
        {1}, {"BIN\\QVP3x.EXE"}, {}, SharedWithVersion3And({"BIN\\QVCORE30.DLL"}), {version4}},
       {{"QVLARGE.EXE", std::string("\\BIN\0QVCORE30.DLL\0", 18) + ManyNames("\\DATA", 120000) + '\0'}}, 0, "", "",
       false, 0},
      {{"entries-naming-nothing-inside",
        {{"QVP4x.EXE", kCurrentManifest}, {"QVP3x.EXE", ""}}, {1}, {}, {version3},
        {1}, {"BIN\\QVP3x.EXE"}, {}, SharedWithVersion3And({"BIN\\QVCORE30.DLL"}), {version4}},
       {{"QVTOOL.EXE", Manifest({"CON", "..\\OUTSIDE.TXT", "\\BIN", "*.*", "QVCORE30.DLL"})}}, 0, "", "", false, 3},
      // Over the bound the manifest is not read: its program counts as one that cannot be read.
      {{"manifest-past-the-bound",
        {{"QVP4x.EXE", kCurrentManifest}, {"QVP3x.EXE", ""}}, {1}, {}, {version3},
        {}, {}, {}, {}, {version4}},
       {{"QVHUGE.EXE", Manifest({"\\BIN", "QVCORE30.DLL"})}}, kMostManifestBytes + 0x10000ull, "", "", true, 0,
       kMostManifestBytes + 1ull},
  };
  const plat::DirectoryCalls calls = HookedDirectoryCalls();
  for (Row& row : rows) {
    SCOPED_TRACE(row.s.name);
    LayOut(row.s);
    for (std::size_t i = 0; i < row.laterPrograms.size(); ++i) {
      const std::string path = install_ + "BIN\\" + row.laterPrograms[i].name;
      const bool last = i + 1 == row.laterPrograms.size();
      const std::string image = ImageWithManifest(row.laterPrograms[i].manifest, last ? row.declared : 0);
      if (row.programSize != 0 && last) {
        plat::DeleteFileAt(path.c_str());
        ASSERT_TRUE(MakeSparseFile(path, row.programSize));
        int error = 0;
        const int handle = plat::CurrentFileCalls().open(path.c_str(), plat::OpenMode::kWriteExistingBinary, &error);
        ASSERT_GE(handle, 0) << error;
        EXPECT_EQ(static_cast<int>(image.size()),
                  plat::CurrentFileCalls().write(handle, image.data(), static_cast<unsigned>(image.size()), &error));
        plat::CurrentFileCalls().close(handle);
      } else {
        ASSERT_TRUE(WriteFile(path, image));
      }
    }
    before_.clear();
    CollectFiles(root_, "", &before_);
    g_hiddenFromListing = row.hiddenFromListing;
    g_unreadableProgram = row.unreadable;
    const RetirementPlan plan = [&] {
      ScopedDirectoryCalls faulty(calls);
      RetirementPlan planned = PlanRetirement(install_.c_str());
      RetireOldVersions(install_.c_str());
      return planned;
    }();
    EXPECT_EQ(ExpectedGone(row.s), Gone());
    EXPECT_EQ(row.s.appletsAfter, ReadApplets());
    EXPECT_EQ(row.withheld, !plan.deletionsWithheld.empty()) << plan.deletionsWithheld;
    EXPECT_EQ(row.passedOver, plan.passedOver.size());
    if (row.programSize != 0) plat::DeleteFileAt((install_ + "BIN\\" + row.laterPrograms.back().name).c_str());
  }
}

// Layouts where a name leads out of the installation (drive D: of the test machine):
// CASEQVP has a real knowbase beside a link KNOWBASE to CASEOUT, and a junk QVPROG.EXE falls
// back to the built-in manifest that spells "\knowbase"; DEVLINKQVP's BIN\QVP3x.EXE is a link
// to a device. Nothing outside is deleted, nor anything the current version lists.
TEST_F(Retirement, NamesThatLeadOutsideDeleteNothingThere) {
  const std::vector<std::string> outside = {"qx300.qkb", "QX400.QKB", "QVINDEX.BHX", "QVWORDS.BHX"};
  for (const std::string& name : outside) {
    ASSERT_TRUE(WriteFile("D:\\CASEOUT\\" + name, "not the package's"));
    ASSERT_TRUE(WriteFile("D:\\CASEQVP\\knowbase\\" + name, "the package's"));
  }
  ASSERT_TRUE(MakeProgram("D:\\CASEQVP\\BIN\\QVP4x.EXE", kCurrentManifest));
  ASSERT_TRUE(MakeFile("D:\\CASEQVP\\BIN\\QVPROG.EXE", "junk, no image"));
  WriteApplets({"Quorvex Programming=1,QVPROG.EXE"});
  const RetirementPlan plan = PlanRetirement("D:\\CASEQVP");
  EXPECT_EQ(1u, plan.retired[0].size());
  // Which knowbase a name means is not known: those files stay, the clean-up says it is not
  // complete, and the retired program stays for a later run to retire again.
  EXPECT_FALSE(RetireOldVersions("D:\\CASEQVP"));
  for (const std::string& name : outside) {
    EXPECT_EQ("not the package's", ReadFile("D:\\CASEOUT\\" + name).value_or("(deleted)")) << name;
  }
  EXPECT_TRUE(Exists("D:\\CASEQVP\\BIN\\QVPROG.EXE"));

  ASSERT_TRUE(MakeProgram("D:\\DEVLINKQVP\\BIN\\QVP4x.EXE", kCurrentManifest));
  const std::vector<std::string> needed = PathsOf(kCurrentManifest);
  for (const std::string& path : needed) ASSERT_TRUE(MakeFile("D:\\DEVLINKQVP\\" + path));
  WriteApplets({"Quorvex32 Programming 3=33025,QVP3x.EXE"});
  RetireOldVersions("D:\\DEVLINKQVP");
  for (const std::string& path : needed) EXPECT_TRUE(Exists("D:\\DEVLINKQVP\\" + path)) << path;
  // Read through, it gives no manifest: the built-in one serves, version 3 is retired, and the
  // link itself stays (Wine lists a link to a device as a file; deleting it is refused all the
  // same, as it is no file on a disk).
  EXPECT_EQ(std::vector<std::string>{"Quorvex32 Programming 4=33025,QVP4x.EXE"}, ReadApplets());
  plat::DirectoryTree after("D:\\DEVLINKQVP\\");
  EXPECT_NE(plat::DirectoryTree::Reach::kMissing, after.Find("BIN\\QVP3x.EXE").reach);
}

// The clean-up raced by a hostile user: tests/e2e/cleanup_race.sh runs this with an attacker
// (swap_attacker.py) that, while D:\RACE\GO stands, swaps every directory the clean-up deletes in
// for a link to D:\RACE\OUT, which holds files of the same names. Round after round, version 3
// is laid out anew beside version 4, the clean-up and the sample projects' step run under the
// attack, and every file outside must still be there with its bytes.
TEST(CleanupRace, DeletesNothingOutsideWhileDirectoriesAreSwapped) {
  const char* rounds = std::getenv("QVP_RACE_ROUNDS");
  if (rounds == nullptr) GTEST_SKIP() << "run by tests/e2e/cleanup_race.sh, beside its attacker";
  const std::string race = "D:\\RACE\\";
  const std::string install = race + "QVP\\";
  struct Twin {
    const char* inside;   // below the installation
    const char* outside;  // below D:\RACE\OUT
  } twins[] = {{"BIN\\", "BIN\\"},
               {"PROGRAM\\BIN\\", "PROGRAM_BIN\\"},
               {"KNOWBASE\\", "KNOWBASE\\"},
               {"HELP\\", "HELP\\"},
               {"PROJECTS\\", "PROJECTS\\"}};
  // Version 3's files, the knowledge-base files and the sample projects' companions.
  std::vector<std::string> files = BuiltInPaths(1);
  files.push_back("BIN\\QVP3x.EXE");  // laid out as a program below; its twin outside is a file
  for (const std::string& path : kKnowledgeBase) files.push_back(path);
  for (const char* project : kSampleProjects) {
    for (const char* extension : {".ESX", ".LCX", ".SCX"}) files.push_back(std::string("PROJECTS\\") + project + extension);
  }
  std::vector<std::string> outside;
  for (const std::string& path : files) {
    for (const Twin& twin : twins) {
      const std::size_t n = std::strlen(twin.inside);
      if (plat::UpperCased(path.substr(0, n)) == plat::UpperCased(twin.inside) && path.find('\\', n) == std::string::npos) {
        outside.push_back(race + "OUT\\" + twin.outside + path.substr(n));
      }
    }
  }
  for (const std::string& path : outside) ASSERT_TRUE(MakeFile(path, "not the package's"));
  long long swaps = 0;
  int retired = 0;  // rounds in which version 3 went, as it should
  const int count = std::atoi(rounds);
  for (int round = 0; round < count; ++round) {
    SCOPED_TRACE(round);
    for (const std::string& path : files) ASSERT_TRUE(MakeFile(install + path)) << path;
    ASSERT_TRUE(MakeProgram(install + "BIN\\QVP4x.EXE", kCurrentManifest));
    ASSERT_TRUE(MakeProgram(install + "BIN\\QVP3x.EXE", ""));
    WriteApplets({"Quorvex32 Programming 3=33025,QVP3x.EXE"});
    // The attacker's answers, within a bound: it may have died.
    auto awaitFile = [](const std::string& path) {
      for (int wait = 0; wait < 2000 && !Exists(path); ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      return Exists(path);
    };
    ASSERT_TRUE(WriteFile(race + "GO", "go"));
    ASSERT_TRUE(awaitFile(race + "READY")) << "the attacker did not start";
    RestoreInstallation(nullptr, install.c_str(), 1);
    ASSERT_TRUE(plat::DeleteFileAt((race + "GO").c_str()));
    ASSERT_TRUE(awaitFile(race + "DONE")) << "the attacker did not answer";
    const std::optional<std::string> done = ReadFile(race + "DONE");
    swaps += std::atoll(done->c_str());
    ASSERT_TRUE(plat::DeleteFileAt((race + "DONE").c_str()));
    for (const std::string& path : outside) {
      ASSERT_EQ("not the package's", ReadFile(path).value_or("(deleted)")) << path;
    }
    retired += Exists(install + "BIN\\QVP3x.EXE") ? 0 : 1;
  }
  std::printf("%d rounds, %lld swaps, version 3 retired in %d, nothing outside deleted\n", count, swaps, retired);
  // Exchanges in every round, and a clean-up that still does its work when the attack lets it.
  EXPECT_GE(swaps, 10LL * count) << "the attacker hardly swapped";
  EXPECT_GT(retired, 0) << "the clean-up never retired version 3";
}

// Names with double-byte characters on the disk, whose trail byte has the value of a backslash
// or a bar: the current version's manifest protects its files by such names, a retired
// version's files by such names go, and a directory so named is entered. On Windows the code
// page is the system's, so this runs under a double-byte locale (unit_tests_dbcs); on Linux
// each code page is chosen in turn, and only the bar-valued names are laid out, since the
// Linux layer reads a backslash in a host name as a separator.
TEST_F(Retirement, TakesDoubleByteNamesWholeOnDisk) {
  struct Row {
    unsigned codePage;
    const char* backslashTrail;
    const char* barTrail;
  } rows[] = {{932, "\x83\x5C", "\x83\x7C"}, {936, "\x81\x5C", "\xB0\x7C"}, {950, "\xA5\x5C", "\xA4\x7C"}};
#ifdef _WIN32
  const bool backslashes = true;
  const unsigned system = plat::AnsiCodePage();
  bool ran = false;
#else
  const bool backslashes = false;
#endif
  for (const Row& row : rows) {
#ifdef _WIN32
    if (row.codePage != system) continue;
    ran = true;
#else
    plat::UseAnsiCodePage(row.codePage);
#endif
    SCOPED_TRACE(row.codePage);
    const std::string b = row.backslashTrail;
    const std::string v = row.barTrail;
    std::vector<const char*> current = {"\\BIN"};
    std::vector<const char*> retired = {"\\BIN"};
    const std::string kept = "R" + v + "K.DLL", gone = "R" + v + ".TXT", data = "DATA" + b, dir = "\\D" + b;
    current.push_back(kept.c_str());
    retired.push_back(kept.c_str());
    retired.push_back(gone.c_str());
    Scenario s = {"double-byte", {}, {}, {}, {}, {}, {"BIN\\" + gone}, {}, {},
                  {"Quorvex32 Programming 4=33025,QVP4x.EXE"}};
    if (backslashes) {
      for (auto* list : {&current, &retired}) {
        list->push_back(data.c_str());
        list->push_back(dir.c_str());
        list->push_back("X.DAT");
      }
      retired.push_back("Y.DAT");
      s.deleted.push_back(dir.substr(1) + "\\Y.DAT");
    }
    auto manifest = [](const std::vector<const char*>& parts) {
      std::string bytes;
      for (const char* part : parts) bytes += std::string(part) + '\0';
      return bytes + '\0';
    };
    s.programs = {{"QVP4x.EXE", manifest(current)}, {"QVP22.EXE", manifest(retired)}};
    s.appletsBefore = {"Quorvex32 Programming 2.2=33025,QVP22.EXE"};
    LayOut(s);
    const RetirementPlan plan = PlanRetirement(install_.c_str());
    EXPECT_TRUE(plan.passedOver.empty()) << Printable(plan.passedOver.front().entry) << ": "
                                         << plan.passedOver.front().reason;
    EXPECT_TRUE(plan.deletionsWithheld.empty()) << plan.deletionsWithheld;
    RetireOldVersions(install_.c_str());
    EXPECT_EQ(ExpectedGone(s), Gone());
    EXPECT_TRUE(Exists(install_ + "BIN\\" + kept));
    if (backslashes) {
      EXPECT_TRUE(Exists(install_ + dir.substr(1) + "\\X.DAT"));
    }
    EXPECT_EQ(s.appletsAfter, ReadApplets());
  }
#ifdef _WIN32
  if (!ran) GTEST_SKIP() << "the ANSI code page is " << system << ": run under a double-byte locale by unit_tests_dbcs";
#else
  plat::UseAnsiCodePage(0);
#endif
}

// Another process swaps BIN for a directory of its own, holding files of the same names, after
// the plan and before the deletions. Windows refuses to rename a directory the clean-up holds;
// on Linux the rename goes through, and the deletions still reach the installation's own BIN
// under its new name. Either way nothing of the other directory is deleted.
TEST_F(Retirement, ASwapBetweenPlanAndDeletionsDeletesNothingElsewhere) {
  const Scenario s = Version3ByVersion4("swapped");
  LayOut(s);
  const std::string elsewhere = root_ + "ELSEWHERE\\";
  const std::vector<std::string> version3 = BuiltInPaths(1);
  std::vector<std::string> twins;
  for (const std::string& path : version3) {
    if (plat::UpperCased(path.substr(0, 4)) != "BIN\\") continue;
    twins.push_back(path.substr(4));
    ASSERT_TRUE(MakeFile(elsewhere + twins.back(), "not the package's"));
  }
  twins.push_back("QVP3x.EXE");
  ASSERT_TRUE(MakeFile(elsewhere + "QVP3x.EXE", "not the package's"));

  plat::DirectoryTree tree(InstallationBase(install_.c_str()));
  const RetirementPlan plan = PlanRetirement(tree, install_.c_str());
  ASSERT_FALSE(plan.deletions.empty());
  const std::string bin = install_ + "BIN";
  const bool renamed = plat::MoveFileOver(bin.c_str(), (install_ + "BIN.OLD").c_str());
#ifdef _WIN32
  EXPECT_FALSE(renamed) << "a held directory was renamed";
#else
  EXPECT_TRUE(renamed);
#endif
  if (renamed) {
    ASSERT_TRUE(plat::MoveFileOver((root_ + "ELSEWHERE").c_str(), bin.c_str()));
  }
  ApplyRetirement(tree, install_.c_str(), plan);
  const std::string other = renamed ? bin + "\\" : elsewhere;
  for (const std::string& name : twins) {
    EXPECT_EQ("not the package's", ReadFile(other + name).value_or("(deleted)")) << name;
  }
  // What the plan meant went: the installation's own BIN, under whatever name it has now.
  const std::string own = renamed ? install_ + "BIN.OLD\\" : bin + "\\";
  EXPECT_FALSE(Exists(own + "QVP3x.EXE"));
  EXPECT_FALSE(Exists(own + "QVCORE30.DLL"));
  EXPECT_TRUE(Exists(own + "QVP4x.EXE"));
}
