/*
 * Tests for StageEditionFiles and CopyEditionFile. Each test builds a sample medium in its own
 * directory and stages it into a "STANDARD" subdirectory. It then checks the return value, the
 * messages captured by ShownMessages, and which files exist at the source and the destination.
 * Together the cases cover the copy order, stopping at the first failed copy, the flag that
 * deletes sources, reuse of an existing edition directory, joining paths with backslashes, and the
 * path-length limit.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "launcher/staging.h"
#include "platform/files.h"
#include "support/paths.h"
#include "testbed/sample_medium.h"
#include "tests/unit/test_support.h"

using namespace testing_support;

namespace {

class Staging : public ::testing::Test {
 protected:
  // Messages are captured across calls, so they are cleared here and each test sees only what its
  // own calls showed.
  void SetUp() override { ShownMessages().clear(); }

  // cabinets is a bitmask: bit i set means kDataCabinets[i] is created on the medium.
  void MakeMedium(unsigned cabinets) {
    source_ = MakeMediumIn(::testing::UnitTest::GetInstance()->current_test_info()->name(), cabinets);
  }

  // Every file name of the set, in order.
  static std::vector<std::string> FileSet() {
    // The order here (required files, then data cabinets, then the setup script) is the order the
    // tests below check results against.
    std::vector<std::string> names(std::begin(kRequiredFiles), std::end(kRequiredFiles));
    names.insert(names.end(), std::begin(kDataCabinets), std::end(kDataCabinets));
    names.push_back(kSetupScript);
    return names;
  }

  // The medium's directory, ending in a backslash, so names are appended to it directly.
  std::string source_;
};

TEST_F(Staging, MovesTheFileSetIntoTheEditionDirectory) {
  struct CabinetCase {
    const char* name;
    unsigned cabinets;
  };
  // 0x01 | 0x04 = 0x05 sets bits 0 and 2, so the first and third cabinets exist with a gap at the
  // second; 0xFF makes all eight.
  const CabinetCase cases[] = {
      {"no data cabinets beyond data1.cab", 0x00},
      {"data3.cab absent, data4.cab present", 0x01 | 0x04},
      {"all data cabinets", 0xFF},
  };
  for (const CabinetCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own directory, named after its mask, so no case sees another's files.
    const std::string source = MakeMediumIn("moves-" + std::to_string(c.cabinets), c.cabinets);
    std::vector<std::pair<std::string, std::string>> before;
    for (const std::string& name : FileSet()) {
      // Only files the medium actually holds are recorded, so absent cabinets are not expected at
      // the destination.
      if (auto bytes = ReadFile(source + name)) before.emplace_back(name, *bytes);
    }
    ShownMessages().clear();
    // The last argument 1 asks for each source to be removed after copying;
    // KeepsTheSourcesWhenAskedTo passes 0.
    EXPECT_EQ(1, StageEditionFiles(source.c_str(), "STANDARD", 1));
    EXPECT_TRUE(ShownMessages().empty());
    for (const auto& [name, bytes] : before) {
      SCOPED_TRACE(name);
      EXPECT_EQ(bytes, ReadFile(source + "STANDARD\\" + name).value_or("<missing>"));
      EXPECT_FALSE(Exists(source + name)) << "the source copy should be gone";
    }
    // Each of the eight cabinets must reach the edition directory exactly when its bit was set,
    // which checks that gaps in the numbering are passed over.
    for (unsigned i = 0; i < 8; ++i) {
      const bool made = (c.cabinets & (1u << i)) != 0;
      EXPECT_EQ(made, Exists(source + "STANDARD\\" + kDataCabinets[i])) << kDataCabinets[i];
    }
  }
}

TEST_F(Staging, AMissingRequiredFileStopsItAndDeletesNothing) {
  MakeMedium(kSomeCabinets);
  ASSERT_TRUE(plat::DeleteFileAt((source_ + "setup.lid").c_str()));
  EXPECT_EQ(0, StageEditionFiles(source_.c_str(), "STANDARD", 1));
  ASSERT_EQ(1u, ShownMessages().size());
  EXPECT_EQ("Error copying: setup.lid", ShownMessages()[0].text);
  EXPECT_EQ("Copy error", ShownMessages()[0].caption);
  EXPECT_EQ(plat::MessageIcon::kNone, ShownMessages()[0].icon);
  // The first 16 required files come before setup.lid and were copied, yet every source is still
  // present. This shows that sources are deleted only after the whole set has been copied.
  for (int i = 0; i < 16; ++i) {
    EXPECT_TRUE(Exists(source_ + "STANDARD\\" + kRequiredFiles[i])) << kRequiredFiles[i];
    EXPECT_TRUE(Exists(source_ + kRequiredFiles[i])) << "deleted: " << kRequiredFiles[i];
  }
  EXPECT_FALSE(Exists(source_ + "STANDARD\\data2.cab"));
  EXPECT_TRUE(Exists(source_ + "data2.cab"));
  EXPECT_TRUE(Exists(source_ + "SETUP.INS"));
}

TEST_F(Staging, ACabinetThatExistsButCannotBeCopiedStopsIt) {
  MakeMedium(0);
  // A directory of that name: present, but no file to copy.
  ASSERT_EQ(0, plat::MakeDirectory((source_ + "data5.cab").c_str()));
  EXPECT_EQ(0, StageEditionFiles(source_.c_str(), "STANDARD", 1));
  ASSERT_EQ(1u, ShownMessages().size());
  EXPECT_EQ("Error copying: data5.cab", ShownMessages()[0].text);
  EXPECT_TRUE(Exists(source_ + "SETUP.EXE"));
  EXPECT_FALSE(Exists(source_ + "STANDARD\\SETUP.INS"));
}

TEST_F(Staging, AMissingScriptStopsIt) {
  MakeMedium(0);
  ASSERT_TRUE(plat::DeleteFileAt((source_ + "SETUP.INS").c_str()));
  EXPECT_EQ(0, StageEditionFiles(source_.c_str(), "STANDARD", 1));
  ASSERT_EQ(1u, ShownMessages().size());
  EXPECT_EQ("Error copying: SETUP.INS", ShownMessages()[0].text);
  EXPECT_TRUE(Exists(source_ + "SETUP.EXE"));
}

TEST_F(Staging, ReusesAnEditionDirectoryAndReplacesItsFiles) {
  MakeMedium(0);
  ASSERT_EQ(0, plat::MakeDirectory((source_ + "STANDARD").c_str()));
  // The stale content is longer than the medium's, so a leftover tail would show if the copy did
  // not fully replace the file.
  const std::string stale = "an older and much longer SETUP.INI than the medium's own one";
  ASSERT_TRUE(WriteFile(source_ + "STANDARD\\SETUP.INI", stale));
  ASSERT_TRUE(WriteFile(source_ + "STANDARD\\other.txt", "left alone"));
  const std::string fresh = ReadFile(source_ + "SETUP.INI").value_or("<missing>");
  EXPECT_EQ(1, StageEditionFiles(source_.c_str(), "STANDARD", 1));
  EXPECT_TRUE(ShownMessages().empty());
  EXPECT_EQ(fresh, ReadFile(source_ + "STANDARD\\SETUP.INI").value_or("<missing>"));
  EXPECT_EQ("left alone", ReadFile(source_ + "STANDARD\\other.txt").value_or("<missing>"));
}

TEST_F(Staging, ASecondRunFailsAtTheFirstFile) {
  MakeMedium(kSomeCabinets);
  EXPECT_EQ(1, StageEditionFiles(source_.c_str(), "STANDARD", 1));
  // The first run removed the sources, so the second fails at the first file of the set and leaves
  // the earlier copy in STANDARD untouched.
  EXPECT_EQ(0, StageEditionFiles(source_.c_str(), "STANDARD", 1));
  ASSERT_EQ(1u, ShownMessages().size());
  EXPECT_EQ("Error copying: _INST32I.EX_", ShownMessages()[0].text);
  EXPECT_TRUE(Exists(source_ + "STANDARD\\setup.lid"));
}

TEST_F(Staging, KeepsTheSourcesWhenAskedTo) {
  MakeMedium(kSomeCabinets);
  EXPECT_EQ(1, StageEditionFiles(source_.c_str(), "STANDARD", 0));
  for (const std::string& name : FileSet()) {
    // With deletion off, each file is in both places or in neither.
    EXPECT_EQ(Exists(source_ + name), Exists(source_ + "STANDARD\\" + name)) << name;
  }
  EXPECT_TRUE(Exists(source_ + "SETUP.INS"));
}

TEST_F(Staging, PassesOverSourcesThatCannotBeDeleted) {
  if (ReadOnlyIgnoredHere()) GTEST_SKIP() << "this host lets a program delete read-only files (Wine run as root)";
  MakeMedium(0);
  // A read-only source cannot be deleted; staging still returns 1 without a message and goes on to
  // delete the later sources.
  ASSERT_TRUE(plat::SetReadOnly((source_ + "DATA.TAG").c_str(), true));
  EXPECT_EQ(1, StageEditionFiles(source_.c_str(), "STANDARD", 1));
  EXPECT_TRUE(ShownMessages().empty());
  EXPECT_TRUE(Exists(source_ + "DATA.TAG"));
  EXPECT_FALSE(Exists(source_ + "os.dat"));
  EXPECT_FALSE(Exists(source_ + "SETUP.INS"));
  // Cleared again so the test directory can be removed afterwards.
  plat::SetReadOnly((source_ + "DATA.TAG").c_str(), false);
}

TEST_F(Staging, JoinsWithExactlyOneBackslash) {
  MakeMedium(0);
  ASSERT_TRUE(WriteFile(source_ + "single.txt", "one"));
  std::string withoutBackslash = source_.substr(0, source_.size() - 1);
  plat::MakeDirectory((source_ + "out").c_str());
  const struct {
    std::string from;
    std::string to;
  } cases[] = {
      {source_, source_ + "out\\"},
      {withoutBackslash, source_ + "out"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from + " -> " + c.to);
    plat::DeleteFileAt((source_ + "out\\single.txt").c_str());
    EXPECT_EQ(0, CopyEditionFile(c.from.c_str(), c.to.c_str(), "single.txt"));
    EXPECT_EQ("one", ReadFile(source_ + "out\\single.txt").value_or("<missing>"));
  }
  // A missing source file makes CopyEditionFile return 2, where success returns 0.
  EXPECT_EQ(2, CopyEditionFile(source_.c_str(), (source_ + "out").c_str(), "absent.txt"));
}

TEST_F(Staging, RefusesAnEditionPathThatWouldNotFit) {
  // Source directories measured to the byte: with "STANDARD\" and the longest name of the set
  // (12 characters), 238 characters leave a path of 259, which fits; 239 would need 260.
  std::string base = FreshDir("too-long");
  // Nested directories of nine characters each, because a single path component is limited in
  // length.
  while (base.size() < 200) {
    base += "LONGNAME\\";
    ASSERT_EQ(0, plat::MakeDirectory(base.c_str())) << base;
  }
  const struct {
    std::size_t length;  // of the source directory, with its backslash
    int result;
  } cases[] = {{238, 1}, {239, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    // The last component is padded to reach the exact length, counting the trailing backslash; 'f'
    // and 'x' keep the two cases in separate directories.
    const std::string source = base + std::string(c.length - base.size() - 1, c.result ? 'f' : 'x') + "\\";
    ASSERT_EQ(c.length, source.size());
    const char* why = "";
    ASSERT_TRUE(BuildSampleMedium(source.c_str(), support::OwnBinDirectory(), 0, &why)) << why;
    ShownMessages().clear();
    EXPECT_EQ(c.result, StageEditionFiles(source.c_str(), "STANDARD", 1));
    if (c.result == 1) {
      EXPECT_TRUE(ShownMessages().empty());
      EXPECT_TRUE(Exists(source + "STANDARD\\setup.lid"));
      EXPECT_FALSE(Exists(source + "setup.lid"));
      continue;
    }
    ASSERT_EQ(1u, ShownMessages().size());
    EXPECT_EQ("Path too long to build STANDARD.\nMove the setup files to a directory with a shorter path.",
              ShownMessages()[0].text);
    EXPECT_EQ("Copy error", ShownMessages()[0].caption);
    // Too long a path is refused before the edition directory is created or any file is moved.
    EXPECT_FALSE(Exists(source + "STANDARD"));
    EXPECT_TRUE(Exists(source + "setup.lid")) << "nothing is moved";
  }
}

}  // namespace
