// The data cabinets of the upgrade medium and the installation's description: a cabinet made
// and unpacked again, every kind of damage told before anything is unpacked, unpacking that
// never writes through another name of a file, and the description's lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/files.h"
#include "setupext/image_reader.h"
#include "setupext/manifest_walk.h"
#include "standins/cabinet.h"
#include "standins/install_description.h"
#include "standins/sample_medium.h"
#include "standins/setup_script.h"
#include "tests/unit/test_support.h"

using namespace testing_support;

namespace {

// A cabinet of three files: one in a subdirectory, one empty, one of several copy passes.
struct SmallCabinet {
  std::string dir;
  std::string path;
  std::vector<std::pair<std::string, std::string>> files;
};

SmallCabinet MakeSmallCabinet(const std::string& name) {
  SmallCabinet cab;
  cab.dir = FreshDir(name);
  cab.path = cab.dir + "data2.cab";
  std::string big;
  for (int i = 0; big.size() < 200000; ++i) big += "line " + std::to_string(i) + "\r\n";
  cab.files = {{"README4.TXT", "Quorvex32-Programming 4\r\n"}, {"BIN\\EMPTY.DAT", ""}, {"BIN\\SUB\\BIG.DLL", big}};
  std::vector<CabinetSource> sources;
  for (std::size_t i = 0; i < cab.files.size(); ++i) {
    const std::string source = cab.dir + "source" + std::to_string(i);
    EXPECT_TRUE(WriteFile(source, cab.files[i].second));
    sources.push_back({cab.files[i].first, source});
  }
  std::string fault;
  EXPECT_TRUE(WriteCabinet(cab.path.c_str(), sources, &fault)) << fault;
  return cab;
}

void PutLittleEndian(std::string* bytes, std::size_t at, unsigned long long value, int width) {
  for (int i = 0; i < width; ++i) (*bytes)[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

TEST(Cabinet, Crc32IsTheCrcOfZipAndPng) {
  EXPECT_EQ(0xCBF43926u, Crc32(0, "123456789", 9));
  EXPECT_EQ(0u, Crc32(0, "", 0));
  // Continued over pieces as over the whole.
  EXPECT_EQ(Crc32(0, "123456789", 9), Crc32(Crc32(0, "1234", 4), "56789", 5));
}

TEST(Cabinet, WhatIsPackedIsUnpackedByteForByte) {
  const SmallCabinet cab = MakeSmallCabinet("cabinet-round-trip");
  std::vector<CabinetFile> files;
  std::string fault;
  ASSERT_TRUE(CheckCabinet(cab.path.c_str(), &files, &fault)) << fault;
  ASSERT_EQ(cab.files.size(), files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(cab.files[i].first, files[i].name);
    EXPECT_EQ(cab.files[i].second.size(), files[i].size);
  }
  const std::string target = cab.dir + "INSTALL";
  ASSERT_EQ(0, plat::MakeDirectory(target.c_str()));
  std::vector<std::string> told;
  ASSERT_TRUE(UnpackCabinet(cab.path.c_str(), files, target.c_str(),
                            [&told](const CabinetFile& file) { told.push_back(file.name); }, &fault))
      << fault;
  for (std::size_t i = 0; i < cab.files.size(); ++i) {
    SCOPED_TRACE(cab.files[i].first);
    EXPECT_EQ(cab.files[i].first, told[i]);
    EXPECT_EQ(cab.files[i].second, ReadFile(target + "\\" + cab.files[i].first).value_or("(missing)"));
  }
}

// Each kind of damage, made in the bytes of a good cabinet: the check says what is wrong.
TEST(Cabinet, DamageIsToldBeforeAnythingIsUnpacked) {
  const SmallCabinet cab = MakeSmallCabinet("cabinet-damage");
  const std::string good = ReadFile(cab.path).value();
  const std::size_t firstName = 12 + 2;           // after the header and the first name's length
  const std::size_t firstSize = firstName + 11;   // after "README4.TXT"
  const std::size_t firstBytes = firstSize + 12;  // after the size and the CRC
  struct DamageCase {
    const char* what;
    std::string bytes;
    const char* fault;
  };
  auto patched = [&good](std::size_t at, const std::string& with) {
    std::string bytes = good;
    bytes.replace(at, with.size(), with);
    return bytes;
  };
  auto sized = [&good](std::size_t at, unsigned long long value) {
    std::string bytes = good;
    PutLittleEndian(&bytes, at, value, 8);
    return bytes;
  };
  auto counted = [&good](unsigned long long count) {
    std::string bytes = good;
    PutLittleEndian(&bytes, 8, count, 4);
    return bytes;
  };
  const DamageCase cases[] = {
      {"a flipped byte in a file", patched(good.size() - 1000, "#"), "damaged: BIN\\SUB\\BIG.DLL does not match its checksum"},
      {"a flipped byte in the first file", patched(firstBytes, "q"), "damaged: README4.TXT does not match its checksum"},
      {"another format", patched(0, "PK"), "not a cabinet (damaged header)"},
      {"shorter than a header", good.substr(0, 10), "not a cabinet (damaged header)"},
      {"cut in a file's bytes", good.substr(0, good.size() - 1), "cut short in BIN\\SUB\\BIG.DLL"},
      {"cut in a file's header", good.substr(0, firstBytes - 3), "cut short (file 1)"},
      {"a byte after the last file", good + "x", "damaged (bytes after its last file)"},
      {"a count beyond its files", counted(4), "cut short (file 4)"},
      {"a count short of its files", counted(2), "damaged (bytes after its last file)"},
      {"an empty name", patched(12, std::string(2, '\0')), "damaged (file 1)"},
      {"a name longer than a path", patched(12, std::string("\xFF\xFF", 2)), "damaged (file 1)"},
      {"a name leaving the directory", patched(firstName, "..\\DME4.TXT"), "a '.' or '..' part"},
      {"a name with a drive", patched(firstName, "C:"), "a drive, a colon or a wildcard"},
      {"an absolute name", patched(firstName, "\\"), "an empty part: an absolute or UNC path"},
      {"a device name", patched(firstName, "NUL\\ME4.TXT"), "a device name"},
      {"a size past the end", sized(firstSize, 1ull << 40), "cut short in README4.TXT"},
      // A reader that kept 32 bits of the size would take the file's real length and pass it.
      {"a size 4 GiB too large", sized(firstSize, (1ull << 32) + 25), "cut short in README4.TXT"},
      {"the largest size", sized(firstSize, ~0ull), "cut short in README4.TXT"},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = cab.dir + "damaged.cab";
    ASSERT_TRUE(WriteFile(path, c.bytes));
    std::vector<CabinetFile> files;
    std::string fault;
    EXPECT_FALSE(CheckCabinet(path.c_str(), &files, &fault));
    EXPECT_NE(std::string::npos, fault.find(c.fault)) << fault;
  }
  std::vector<CabinetFile> files;
  std::string fault;
  EXPECT_FALSE(CheckCabinet((cab.dir + "none.cab").c_str(), &files, &fault));
  EXPECT_EQ("missing", fault);
}

TEST(Cabinet, OnlyPlainRelativeNamesArePacked) {
  const std::string dir = FreshDir("cabinet-names");
  ASSERT_TRUE(WriteFile(dir + "source", "bytes"));
  const char* const refused[] = {"..\\OUT.TXT", "BIN\\..\\..\\OUT.TXT", "C:\\OUT.TXT", "\\OUT.TXT", "BIN\\\\X", "A*.TXT", "NUL", ""};
  for (const char* name : refused) {
    SCOPED_TRACE(name);
    std::string fault;
    EXPECT_FALSE(WriteCabinet((dir + "out.cab").c_str(), {{name, dir + "source"}}, &fault));
    EXPECT_FALSE(fault.empty());
  }
  std::string fault;
  EXPECT_FALSE(WriteCabinet((dir + "out.cab").c_str(), {{"A.TXT", dir + "no-such-source"}}, &fault));
  EXPECT_NE(std::string::npos, fault.find("cannot read")) << fault;
}

// A name in the target that is one of several names of a file (a hard link into the user's
// data) gets a file of its own: the other name keeps its bytes.
TEST(Cabinet, UnpackingNeverWritesThroughAnotherNameOfAFile) {
  const SmallCabinet cab = MakeSmallCabinet("cabinet-links");
  const std::string target = cab.dir + "INSTALL";
  ASSERT_EQ(0, plat::MakeDirectory(target.c_str()));
  ASSERT_EQ(0, plat::MakeDirectory((target + "\\BIN").c_str()));
  const std::string outside = cab.dir + "users-data.txt";
  ASSERT_TRUE(WriteFile(outside, "the user's own bytes"));
  ASSERT_TRUE(plat::MakeHardLink(outside.c_str(), (target + "\\README4.TXT").c_str()));
  std::vector<CabinetFile> files;
  std::string fault;
  ASSERT_TRUE(CheckCabinet(cab.path.c_str(), &files, &fault)) << fault;
  ASSERT_TRUE(UnpackCabinet(cab.path.c_str(), files, target.c_str(), nullptr, &fault)) << fault;
  EXPECT_EQ("the user's own bytes", ReadFile(outside).value_or("(missing)"));
  EXPECT_EQ(cab.files[0].second, ReadFile(target + "\\README4.TXT").value_or("(missing)"));
}

// A link standing under a file's name: the new file takes the name, what the link led to keeps
// its bytes (D:\\LINKREPLACED\\README4.TXT of the test machine leads to D:\\USERFILE.TXT; the
// machine is made afresh for each run).
TEST(Cabinet, ALinkUnderAFilesNameIsReplacedAndWhatItLedToKept) {
  const SmallCabinet cab = MakeSmallCabinet("cabinet-file-link");
  std::vector<CabinetFile> files;
  std::string fault;
  ASSERT_TRUE(CheckCabinet(cab.path.c_str(), &files, &fault)) << fault;
  ASSERT_EQ("the user's own bytes\n", ReadFile("D:\\LINKREPLACED\\README4.TXT").value_or("(missing)"));
  ASSERT_TRUE(CheckUnpackTargets(files, "D:\\LINKREPLACED", &fault)) << fault;
  ASSERT_TRUE(UnpackCabinet(cab.path.c_str(), files, "D:\\LINKREPLACED", nullptr, &fault)) << fault;
  EXPECT_EQ(cab.files[0].second, ReadFile("D:\\LINKREPLACED\\README4.TXT").value_or("(missing)"));
  EXPECT_EQ("the user's own bytes\n", ReadFile("D:\\USERFILE.TXT").value_or("(missing)"));
}

// An installation directory not yet made is made; a file where it goes stops the unpacking before
// anything is written, and the file keeps its bytes.
TEST(Cabinet, TheTargetDirectoryIsMadeOrRefused) {
  const SmallCabinet cab = MakeSmallCabinet("cabinet-target-made");
  std::vector<CabinetFile> files;
  std::string fault;
  ASSERT_TRUE(CheckCabinet(cab.path.c_str(), &files, &fault)) << fault;
  const std::string fresh = cab.dir + "NEW\\QUORVEX4";
  ASSERT_TRUE(UnpackCabinet(cab.path.c_str(), files, fresh.c_str(), nullptr, &fault)) << fault;
  EXPECT_EQ(cab.files[2].second, ReadFile(fresh + "\\BIN\\SUB\\BIG.DLL").value_or("(missing)"));
  const std::string file = cab.dir + "AFILE";
  ASSERT_TRUE(WriteFile(file, "a file of the user's"));
  EXPECT_FALSE(UnpackCabinet(cab.path.c_str(), files, file.c_str(), nullptr, &fault));
  EXPECT_NE(std::string::npos, fault.find("AFILE has a file where a directory goes")) << fault;
  EXPECT_EQ("a file of the user's", ReadFile(file).value_or("(missing)"));
}

// A cabinet changed after it was checked: the file whose bytes no longer match is not put in
// place, the old one stays, and nothing is left under the name it was written under.
TEST(Cabinet, ACabinetChangedSinceItsCheckStopsAtThatFile) {
  const SmallCabinet cab = MakeSmallCabinet("cabinet-changed");
  std::vector<CabinetFile> files;
  std::string fault;
  ASSERT_TRUE(CheckCabinet(cab.path.c_str(), &files, &fault)) << fault;
  std::string bytes = ReadFile(cab.path).value_or("");
  ASSERT_FALSE(bytes.empty());
  bytes.back() ^= 0x55;  // the last byte: the big file's own
  ASSERT_TRUE(WriteFile(cab.path, bytes));
  const std::string target = cab.dir + "INSTALL";
  ASSERT_EQ(0, plat::MakeDirectory(target.c_str()));
  ASSERT_EQ(0, plat::MakeDirectory((target + "\\BIN").c_str()));
  ASSERT_EQ(0, plat::MakeDirectory((target + "\\BIN\\SUB").c_str()));
  ASSERT_TRUE(WriteFile(target + "\\BIN\\SUB\\BIG.DLL", "the old version's bytes"));
  EXPECT_FALSE(UnpackCabinet(cab.path.c_str(), files, target.c_str(), nullptr, &fault));
  EXPECT_NE(std::string::npos, fault.find("changed since it was checked")) << fault;
  EXPECT_EQ("the old version's bytes", ReadFile(target + "\\BIN\\SUB\\BIG.DLL").value_or("(missing)"));
  EXPECT_FALSE(Exists(target + "\\BIN\\SUB\\BIG.DLL.QVPNEW"));
  // Checked again, it is told as damaged before anything is written.
  EXPECT_FALSE(CheckCabinet(cab.path.c_str(), &files, &fault));
  EXPECT_NE(std::string::npos, fault.find("BIN\\SUB\\BIG.DLL does not match its checksum")) << fault;
}

// A directory of the target that is a link to elsewhere (D:\\LINKEDQVP\\HELP of the test machine
// leads to D:\\HELPELSEWHERE): nothing is written through it.
TEST(Cabinet, NothingIsUnpackedThroughALinkedDirectory) {
  const std::string dir = FreshDir("cabinet-linked-directory");
  ASSERT_TRUE(WriteFile(dir + "help", "the new help"));
  const std::string cabinet = dir + "help.cab";
  std::string fault;
  ASSERT_TRUE(WriteCabinet(cabinet.c_str(), {{"HELP\\QVP4.HLP", dir + "help"}}, &fault)) << fault;
  std::vector<CabinetFile> files;
  ASSERT_TRUE(CheckCabinet(cabinet.c_str(), &files, &fault)) << fault;
  ASSERT_TRUE(plat::IsLinkName("D:\\LINKEDQVP\\HELP"));
  EXPECT_FALSE(UnpackCabinet(cabinet.c_str(), files, "D:\\LINKEDQVP", nullptr, &fault));
  EXPECT_NE(std::string::npos, fault.find("through a link to elsewhere")) << fault;
  EXPECT_FALSE(Exists("D:\\HELPELSEWHERE\\QVP4.HLP"));
}

// A full disk while unpacking: stopped at that file, said so.
int g_writesLeft = 0;
int WriteUntilFull(int handle, const void* buffer, unsigned count, int* error) {
  if (g_writesLeft-- <= 0) {
    *error = plat::kErrNoSpace;
    return -1;
  }
  return plat::PlatformFileCalls().write(handle, buffer, count, error);
}

TEST(Cabinet, AFullDiskStopsTheUnpackingAndLeavesTheOldFileWhole) {
  const SmallCabinet cab = MakeSmallCabinet("cabinet-full-disk");
  const std::string target = cab.dir + "INSTALL";
  ASSERT_EQ(0, plat::MakeDirectory(target.c_str()));
  ASSERT_EQ(0, plat::MakeDirectory((target + "\\BIN").c_str()));
  ASSERT_EQ(0, plat::MakeDirectory((target + "\\BIN\\SUB").c_str()));
  ASSERT_TRUE(WriteFile(target + "\\BIN\\SUB\\BIG.DLL", "the old version's bytes"));
  std::vector<CabinetFile> files;
  std::string fault;
  ASSERT_TRUE(CheckCabinet(cab.path.c_str(), &files, &fault)) << fault;
  plat::FileCalls calls = plat::PlatformFileCalls();
  calls.write = WriteUntilFull;
  g_writesLeft = 2;  // the first file, then one pass of the big one
  plat::OverrideFileCalls(&calls);
  const bool unpacked = UnpackCabinet(cab.path.c_str(), files, target.c_str(), nullptr, &fault);
  plat::OverrideFileCalls(nullptr);
  EXPECT_FALSE(unpacked);
  EXPECT_NE(std::string::npos, fault.find("BIG.DLL: the disk is full")) << fault;
  // The file being written goes again; the old one stays as it was until a new one is whole.
  EXPECT_EQ("the old version's bytes", ReadFile(target + "\\BIN\\SUB\\BIG.DLL").value_or("(missing)"));
  EXPECT_FALSE(Exists(target + "\\BIN\\SUB\\BIG.DLL.QVPNEW"));
  EXPECT_EQ(cab.files[0].second, ReadFile(target + "\\README4.TXT").value_or("(missing)"));
}

// Before anything is written: each place a file of the cabinets goes is checked.
TEST(Cabinet, EveryPlaceIsCheckedBeforeAnythingIsWritten) {
  const SmallCabinet cab = MakeSmallCabinet("cabinet-targets");
  std::vector<CabinetFile> files;
  std::string fault;
  ASSERT_TRUE(CheckCabinet(cab.path.c_str(), &files, &fault)) << fault;
  struct TargetCase {
    const char* what;
    std::string targetDir;
    std::string prepare;  // a directory or a file made below the target first
    bool directory;
    bool readOnly;
    const char* fault;  // null: every place is free
    bool targetIsFile = false;  // a file stands where the target directory goes
  };
  const std::string longDir = cab.dir + std::string(225, 'L');
  const TargetCase cases[] = {
      {"an empty directory", cab.dir + "FREE", "", false, false, nullptr},
      {"a directory not yet made", cab.dir + "NOT\\YET", "", false, false, nullptr},
      {"old files to replace", cab.dir + "OLD", "README4.TXT", false, false, nullptr},
      {"a directory where a file goes", cab.dir + "DIR", "README4.TXT", true, false, "README4.TXT is a directory"},
      {"a read-only old file", cab.dir + "RO", "README4.TXT", false, true, "README4.TXT is read-only or in use"},
      {"a path too long", longDir, "", false, false, "the path is too long"},
      {"a linked directory on the way", "D:\\LINKEDQVP", "", false, false, nullptr},
      {"a file where a directory goes", cab.dir + "FILEDIR", "BIN", false, false,
       "BIN\\EMPTY.DAT has a file where a directory goes"},
      {"a file where the target directory goes", cab.dir + "ISFILE", "", false, false,
       "README4.TXT has a file where a directory goes", true},
      {"a directory under the name written first", cab.dir + "PENDING", "README4.TXT.QVPNEW", true, false,
       "README4.TXT.QVPNEW is a directory"},
      {"a link to a file of the user's under a file's name", "D:\\LINKEDFILE", "", false, false, nullptr},
  };
  for (const TargetCase& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.readOnly && ReadOnlyIgnoredHere()) continue;  // Wine run as root writes it all the same
    if (c.targetIsFile) {
      ASSERT_TRUE(WriteFile(c.targetDir, "a file of the user's"));
    } else {
      plat::MakeDirectory(c.targetDir.c_str());
    }
    if (c.directory) {
      ASSERT_EQ(0, plat::MakeDirectory((c.targetDir + "\\" + c.prepare).c_str()));
    } else if (!c.prepare.empty()) {
      ASSERT_TRUE(WriteFile(c.targetDir + "\\" + c.prepare, "old"));
      if (c.readOnly) {
        ASSERT_TRUE(plat::SetReadOnly((c.targetDir + "\\" + c.prepare).c_str(), true));
      }
    }
    const bool free = CheckUnpackTargets(files, c.targetDir.c_str(), &fault);
    EXPECT_EQ(c.fault == nullptr, free) << fault;
    if (c.fault != nullptr) {
      EXPECT_NE(std::string::npos, fault.find(c.fault)) << fault;
    }
    if (c.readOnly) plat::SetReadOnly((c.targetDir + "\\" + c.prepare).c_str(), false);
  }
  // HELP of D:\LINKEDQVP leads elsewhere: a file that goes there is refused beforehand.
  const std::vector<CabinetFile> help = {{"HELP\\QVP4.HLP", 1, 0, 0}};
  EXPECT_FALSE(CheckUnpackTargets(help, "D:\\LINKEDQVP", &fault));
  EXPECT_NE(std::string::npos, fault.find("HELP\\QVP4.HLP is reached through a link to elsewhere")) << fault;
  // So is everything below an installation directory that is itself a link.
  EXPECT_FALSE(CheckUnpackTargets(files, "D:\\LINKEDQVP\\HELP", &fault));
  EXPECT_NE(std::string::npos, fault.find("reached through a link")) << fault;
}

TEST(InstallDescription, ACabinetMustHoldWhatTheScriptListsForIt) {
  struct MatchCase {
    const char* what;
    std::vector<std::string> names;
    const char* fault;  // null: a match
  };
  const std::vector<std::string> expected = {"README.TXT", "BIN\\MAIN.EXE"};
  const MatchCase cases[] = {
      {"the same", {"README.TXT", "BIN\\MAIN.EXE"}, nullptr},
      {"another order and letter case", {"bin\\main.exe", "readme.txt"}, nullptr},
      {"one more", {"README.TXT", "BIN\\MAIN.EXE", "BIN\\EXTRA.DLL"}, "it holds BIN\\EXTRA.DLL, which the setup script does not list"},
      {"one twice", {"README.TXT", "BIN\\MAIN.EXE", "readme.txt"}, "it holds readme.txt twice"},
      {"one missing", {"README.TXT"}, "it lacks BIN\\MAIN.EXE"},
      {"none", {}, "it lacks README.TXT"},
  };
  for (const MatchCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string fault;
    EXPECT_EQ(c.fault == nullptr, NamesMatch(c.names, expected, &fault)) << fault;
    if (c.fault != nullptr) {
      EXPECT_NE(std::string::npos, fault.find(c.fault)) << fault;
    }
  }
}

TEST(InstallDescription, StepsFilesAndCabinetsAsWritten) {
  const std::string text =
      "# comment\r\n"
      "title Some Setup\r\n"
      "library data1.cab InstQVP\r\n"
      "step check-cabinets\r\n"
      "step load-library\r\n"
      "step refuse-if-running 2\r\n"
      "step find-installation C:\\A  C:\\B\r\n"
      "cabinet data2.cab\r\n"
      "section \\\r\n"
      "README.TXT\r\n"
      "section \\BIN\r\n"
      "MAIN.EXE built\r\n"
      "SHARED.DLL present\r\n"
      "cabinet data3.cab\r\n"
      "samples \\PROJECTS\r\n"
      "ONE.PRJ\r\n";
  InstallDescription d;
  std::string fault;
  ASSERT_TRUE(ParseInstallDescription(text, &d, &fault)) << fault;
  EXPECT_EQ("Some Setup", d.title);
  EXPECT_EQ("data1.cab", d.libraryCabinet);
  EXPECT_EQ("InstQVP", d.libraryName);
  ASSERT_EQ(4u, d.steps.size());
  EXPECT_EQ("refuse-if-running", d.steps[2].what);
  EXPECT_EQ("2", d.steps[2].text);
  EXPECT_EQ((std::vector<std::string>{"C:\\A", "C:\\B"}), d.steps[3].arguments);
  EXPECT_EQ("C:\\A  C:\\B", d.steps[3].text);
  EXPECT_EQ((std::vector<std::string>{"data2.cab", "data3.cab"}), d.cabinets);
  ASSERT_EQ(4u, d.files.size());
  EXPECT_EQ("README.TXT", d.files[0].path);
  EXPECT_EQ("BIN\\MAIN.EXE", d.files[1].path);
  EXPECT_TRUE(d.files[1].built);
  EXPECT_TRUE(d.files[1].packed);
  EXPECT_EQ("BIN\\SHARED.DLL", d.files[2].path);
  EXPECT_FALSE(d.files[2].packed);
  EXPECT_TRUE(d.files[2].listed);
  EXPECT_EQ("data3.cab", d.files[3].cabinet);
  EXPECT_EQ("PROJECTS\\ONE.PRJ", d.files[3].path);
  EXPECT_FALSE(d.files[3].listed);
  EXPECT_TRUE(d.files[0].listed);
  // A cabinet holds the files packed in it; the library's cabinet, the library.
  EXPECT_EQ((std::vector<std::string>{"README.TXT", "BIN\\MAIN.EXE"}), ExpectedCabinetNames(d, "DATA2.CAB"));
  EXPECT_EQ((std::vector<std::string>{"InstQVP.DLL"}), ExpectedCabinetNames(d, "data1.cab"));
  EXPECT_TRUE(ExpectedCabinetNames(d, "data9.cab").empty());
}

TEST(InstallDescription, WhatIsNotADescriptionIsRefusedWithItsLine) {
  struct BadCase {
    const char* text;
    const char* fault;
  };
  const BadCase cases[] = {
      {"library data1.cab InstQVP\nstep unpack\nFILE.TXT\n", "line 3: a file before the first cabinet"},
      {"library data1.cab InstQVP\nstep unpack\ncabinet d.cab\nsection BIN\n", "line 4: a section begins with a backslash"},
      {"library data1.cab InstQVP\nstep unpack\ncabinet d.cab\nA.TXT fancy\n", "line 4: not understood"},
      {"step unpack\n", "no library line"},
      {"library l.cab L\nstep check-cabinets\ncabinet d.cab\nsamples \\P\nX.PRJ present\n", "line 5: a file present but not in the manifest"},
      {"library data1.cab InstQVP\n", "no steps"},
      {"library l.cab L\nstep check-cabinets\nstep shuffle\n", "step 2 (shuffle): a step of no known kind"},
      {"library l.cab L\nstep load-library\n", "step 1 (load-library): load-library before check-cabinets"},
      {"library l.cab L\nstep check-cabinets\nstep show-string 1\n", "step 2 (show-string): a call before load-library"},
      {"library l.cab L\nstep check-cabinets\nstep load-library\nstep unpack\n", "step 3 (unpack): unpack before find-installation"},
      {"library l.cab L\nstep check-cabinets\nstep load-library\nstep restore-info 1\n", "restore-info before find-installation"},
      {"library l.cab L\nstep check-cabinets\nstep load-library\nstep find-installation\n", "find-installation names no directory"},
      {"library l.cab L\nstep check-cabinets\nstep load-library\nstep refuse-if-running two\n", "a step that takes one number"},
      // A keyword short of its words is a mistake, not a file of that name.
      {"library l.cab L\nstep check-cabinets\ncabinet d.cab\ncabinet\n", "line 4: cabinet takes one name"},
      {"library l.cab L\nstep check-cabinets\ncabinet d.cab\nsection\n", "line 4: section takes one name"},
      {"library l.cab L\nstep check-cabinets\nstep\n", "line 3: step takes what to do"},
      {"library\nstep check-cabinets\n", "line 1: library takes a cabinet and a name"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.text);
    InstallDescription d;
    std::string fault;
    EXPECT_FALSE(ParseInstallDescription(c.text, &d, &fault));
    EXPECT_NE(std::string::npos, fault.find(c.fault)) << fault;
  }
}

// What the build makes of a description: the manifest names each listed file under its own
// directory, whatever lines led there; the NSIS steps carry what NSIS takes as written only.
TEST(InstallDescription, TheManifestAndTheNsisStepsComeFromTheFilesAndSteps) {
  const std::string head =
      "title Some Setup\nlibrary data1.cab InstQVP\nstep check-cabinets\nstep load-library\n"
      "step find-installation C:\\A C:\\B\nstep unpack\nstep restore-info 1\n";
  struct ManifestCase {
    const char* what;
    std::string files;
    std::vector<std::string> strings;
  };
  const ManifestCase cases[] = {
      {"files in the root need no section", "cabinet d.cab\nA.TXT\nB.TXT\n", {"A.TXT", "B.TXT"}},
      {"a section, then the root again",
       "cabinet d.cab\nsection \\BIN\nX.DLL\nsection \\\nA.TXT\n", {"\\BIN", "X.DLL", "\\", "A.TXT"}},
      {"a new cabinet starts in the root",
       "cabinet d.cab\nsection \\BIN\nX.DLL\ncabinet e.cab\nA.TXT\n", {"\\BIN", "X.DLL", "\\", "A.TXT"}},
      {"the built main program and the samples left out, present files in",
       "cabinet d.cab\nsection \\BIN\nMAIN.EXE built\nOLD.DLL present\nsamples \\PROJECTS\nONE.PRJ\n",
       {"\\BIN", "OLD.DLL"}},
      {"one directory in two spellings is one section",
       "cabinet d.cab\nsection \\BIN\nX.DLL\ncabinet e.cab\nsection \\bin\nY.DLL\n", {"\\BIN", "X.DLL", "Y.DLL"}},
      {"a deeper directory", "cabinet d.cab\nsection \\PROGRAM\\BIN\nP.EXE\n", {"\\PROGRAM\\BIN", "P.EXE"}},
  };
  for (const ManifestCase& c : cases) {
    SCOPED_TRACE(c.what);
    InstallDescription d;
    std::string fault;
    ASSERT_TRUE(ParseInstallDescription(head + c.files, &d, &fault)) << fault;
    EXPECT_EQ(c.strings, ManifestListOf(d));
  }

  InstallDescription d;
  std::string fault, nsis;
  ASSERT_TRUE(ParseInstallDescription(head + "cabinet data2.cab\nA.TXT\ncabinet data3.cab\nB.TXT\n", &d, &fault));
  ASSERT_TRUE(NsisDefinitions(d, &nsis, &fault)) << fault;
  const char* expected[] = {
      "!define QVP_TITLE \"Some Setup\"\n",
      "!define QVP_LIBRARY \"InstQVP\"\n",
      "  !insertmacro QvpCheckCabinet \"data1.cab\"\n  !insertmacro QvpCheckCabinet \"data2.cab\"\n"
      "  !insertmacro QvpCheckCabinet \"data3.cab\"\n  !insertmacro QvpLoadLibrary \"data1.cab\"\n",
      "  !insertmacro QvpFindInstallation\n  !insertmacro QvpTryDirectory \"C:\\A\"\n"
      "  !insertmacro QvpTryDirectory \"C:\\B\"\n  !insertmacro QvpInstallationFound \"C:\\A\"\n",
      "  !insertmacro QvpCheckTargets ` \"$EXEDIR\\data2.cab\" \"$EXEDIR\\data3.cab\"`\n"
      "  !insertmacro QvpUnpack \"data2.cab\"\n  !insertmacro QvpUnpack \"data3.cab\"\n"
      "  !insertmacro QvpRestoreInfo 1\n!macroend\n",
  };
  for (const char* part : expected) EXPECT_NE(std::string::npos, nsis.find(part)) << part << "\nin\n" << nsis;

  // What NSIS would read otherwise than the stand-in: refused with what holds it.
  const struct {
    std::string text;
    const char* fault;
  } unsafe[] = {
      {"title Costs $5\nlibrary data1.cab InstQVP\nstep check-cabinets\n", "the title"},
      {"title T\nlibrary data1.cab Inst\"QVP\nstep check-cabinets\n", "the library"},
      {"title T\nlibrary data1.cab InstQVP\nstep check-cabinets\nstep load-library\n"
       "step find-installation C:\\$INSTDIR\n", "find-installation"},
      {"title T\nlibrary data1.cab InstQVP\nstep check-cabinets\ncabinet d`2.cab\n", "a cabinet's name"},
  };
  for (const auto& c : unsafe) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(ParseInstallDescription(c.text, &d, &fault)) << fault;
    EXPECT_FALSE(NsisDefinitions(d, &nsis, &fault));
    EXPECT_NE(std::string::npos, fault.find(c.fault)) << fault;
  }
}

// The description the build ships: every file it installs has a plain relative path, and the
// new main program is made by the build and carries the manifest the description gives.
TEST(InstallDescription, TheShippedOneInstallsInsideTheInstallationOnly) {
  InstallDescription d;
  std::string fault;
  ASSERT_TRUE(ReadInstallDescription((std::string(OwnBinDirectory()) + "quorvex4.ins").c_str(), &d, &fault)) << fault;
  ASSERT_FALSE(d.files.empty());
  for (const InstallFile& file : d.files) {
    SCOPED_TRACE(file.path);
    EXPECT_EQ(nullptr, RelativePathFault(file.path.c_str(), file.path.size()));
  }
  bool mainProgramBuilt = false;
  for (const InstallFile& file : d.files) mainProgramBuilt |= file.built && file.path == "BIN\\QVP4x.EXE";
  EXPECT_TRUE(mainProgramBuilt);
  const std::vector<unsigned char> resource = ReadManifestResource((std::string(OwnBinDirectory()) + "payload\\QVP4x.EXE").c_str());
  std::string expected;
  for (const std::string& text : ManifestListOf(d)) expected += text + '\0';
  expected += '\0';
  EXPECT_EQ(expected, std::string(resource.begin(), resource.end()));
}

}  // namespace
