// The installer engine's data cabinets: a cabinet made and unpacked again, every kind of damage
// told before anything is unpacked, unpacking that never writes through another name of a file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installer/cabinet.h"
#include "platform/files.h"
#include "tests/unit/test_support.h"

#ifndef _WIN32
#include <unistd.h>

#include "platform/posix/machine.h"
#endif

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
// its bytes. On Linux the test makes its link; a Windows program under Wine cannot make one, so
// there the test machine's D:\\LINKREPLACED\\README4.TXT (leading to D:\\USERFILE.TXT) serves, once
// per machine.
TEST(Cabinet, ALinkUnderAFilesNameIsReplacedAndWhatItLedToKept) {
  const SmallCabinet cab = MakeSmallCabinet("cabinet-file-link");
  std::vector<CabinetFile> files;
  std::string fault;
  ASSERT_TRUE(CheckCabinet(cab.path.c_str(), &files, &fault)) << fault;
#ifdef _WIN32
  const std::string target = "D:\\LINKREPLACED";
  const std::string usersFile = "D:\\USERFILE.TXT";
  if (!plat::IsLinkName((target + "\\README4.TXT").c_str())) {
    GTEST_SKIP() << "an earlier run used this machine's link; make-test-machine lays out a new one";
  }
#else
  std::string target = FreshDir("cabinet-file-link-target");
  target.pop_back();  // the directory without its backslash, as on Windows
  const std::string usersFile = FreshDir("cabinet-file-link-user") + "USERFILE.TXT";
  ASSERT_TRUE(WriteFile(usersFile, "the user's own bytes\n"));
  std::string hostLink;
  std::string hostUsersFile;
  ASSERT_TRUE(plat::posix::HostPath((target + "\\README4.TXT").c_str(), &hostLink));
  ASSERT_TRUE(plat::posix::HostPath(usersFile.c_str(), &hostUsersFile));
  ASSERT_EQ(0, symlink(hostUsersFile.c_str(), hostLink.c_str()));
#endif
  ASSERT_EQ("the user's own bytes\n", ReadFile(target + "\\README4.TXT").value_or("(missing)"));
  ASSERT_TRUE(CheckUnpackTargets(files, target.c_str(), &fault)) << fault;
  ASSERT_TRUE(UnpackCabinet(cab.path.c_str(), files, target.c_str(), nullptr, &fault)) << fault;
  EXPECT_EQ(cab.files[0].second, ReadFile(target + "\\README4.TXT").value_or("(missing)"));
  EXPECT_EQ("the user's own bytes\n", ReadFile(usersFile).value_or("(missing)"));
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
  return plat::SystemFileCalls().write(handle, buffer, count, error);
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
  plat::FileCalls calls = plat::SystemFileCalls();
  calls.write = WriteUntilFull;
  g_writesLeft = 2;  // the first file, then one pass of the big one
  const bool unpacked = [&] {
    ScopedFileCalls faulty(calls);
    return UnpackCabinet(cab.path.c_str(), files, target.c_str(), nullptr, &fault);
  }();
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
      // The files are written first in a work directory of the engine's own: a name beside them is
      // the user's, and in nobody's way.
      {"a directory of the user's named as a file's pending name once was", cab.dir + "PENDING",
       "README4.TXT.QVPNEW", true, false, nullptr},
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

}  // namespace
