/*
 * Tests for two path helpers and the file copier. The path rows run under the ANSI code page each
 * one sets, with a '#' byte just past the size given to catch any write beyond it. CopyOneFile
 * runs first on real files, hard links, read-only files and links, then with the platform's file
 * calls swapped through ScopedFileCalls. The swapped calls note each read size, discard writes, or
 * fail chosen allocations, reads, writes, identity checks and truncations. The state those calls
 * read lives in globals, which each test or row resets before the copy.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/file_utils.h"
#include "platform/ascii.h"
#include "platform/files.h"
#include "platform/path_size.h"
#include "platform/text.h"
#include "tests/unit/test_support.h"

#ifndef _WIN32
#include <unistd.h>

#include "platform/posix/machine.h"
#endif

using namespace testing_support;

namespace {

// One row: the path copied into the buffer, the code page it is read under, and what the buffer
// must hold afterwards.
struct BackslashCase {
  const char* path;
  unsigned codePage;
  const char* expected;
};

// Under code page 932 a 0x5C that trails a lead byte is part of a character, so a backslash is
// still appended; under 1252 the same byte already ends the path. An empty path stays empty, and a
// trailing '/' is no separator.
TEST(EnsureTrailingBackslash, JoinsDirectoriesByTheBackslashRule) {
  const BackslashCase cases[] = {
      {"", 1252, ""},
      {"C:\\", 1252, "C:\\"},
      {"C:", 1252, "C:\\"},
      {"C:\\QUORVEX4", 1252, "C:\\QUORVEX4\\"},
      {"C:\\QUORVEX4\\", 1252, "C:\\QUORVEX4\\"},
      {"C:\\QUORVEX4/", 1252, "C:\\QUORVEX4/\\"},
      {"NAME", 1252, "NAME\\"},
      {"\\", 1252, "\\"},
      // 0x95 0x5C is one Shift JIS character whose second byte has the backslash's value.
      {"C:\\\x95\x5C", 932, "C:\\\x95\x5C\\"},
      {"C:\\\x95\x5C", 1252, "C:\\\x95\x5C"},
      {"\x95\x5C\\", 932, "\x95\x5C\\"},
      {"C:\\\x81\x5C\x95\x5C", 932, "C:\\\x81\x5C\x95\x5C\\"},
      // A lead byte with nothing behind it stands alone.
      {"C:\\A\x81", 932, "C:\\A\x81\\"},
      {"C:\\\x5C", 932, "C:\\\x5C"},
  };
  for (const BackslashCase& c : cases) {
    SCOPED_TRACE(std::string("path \"") + c.path + "\" code page " + std::to_string(c.codePage));
    // Set before the call, because whether a 0x5C byte counts as a backslash depends on the code
    // page.
    plat::UseAnsiCodePage(c.codePage);
    char buffer[260];
    std::strcpy(buffer, c.path);
    EXPECT_TRUE(EnsureTrailingBackslash(buffer, sizeof buffer));
    EXPECT_STREQ(c.expected, buffer);
  }
  // Put back after the table, so later tests do not run under the last row's code page.
  plat::UseAnsiCodePage(0);
}

TEST(EnsureTrailingBackslash, NeverWritesPastTheBuffer) {
  // 259 characters fill a 260-byte buffer: no room for the backslash, so the path stays as it is.
  char buffer[261];
  // Every byte is 'A' at first; the terminator and the sentinel at index 260 are set below,
  // outside the 260 bytes the call may use.
  std::memset(buffer, 'A', sizeof buffer);
  buffer[259] = '\0';
  buffer[260] = '#';
  // Appending would need 261 bytes (259 characters, the backslash and the terminator), so the call
  // refuses and returns false.
  EXPECT_FALSE(EnsureTrailingBackslash(buffer, 260));
  EXPECT_EQ(259u, std::strlen(buffer));
  EXPECT_EQ('#', buffer[260]);

  // Now 258 characters: the backslash lands at 258 and the terminator at 259, an exact fit in 260.
  buffer[258] = '\0';
  EXPECT_TRUE(EnsureTrailingBackslash(buffer, 260));
  EXPECT_EQ(259u, std::strlen(buffer));
  EXPECT_EQ('\\', buffer[258]);
}

// Sizes count the terminator. "C:\QV\A.INI" is 11 characters, so size 12 fits and 11 is refused.
// In the last row 250 + 1 + 12 = 263 characters, which is past 259.
TEST(JoinPath, JoinsByTheBackslashRuleAndNeverCutsAPath) {
  const struct {
    const char* name;
    std::string directory;
    const char* file;
    unsigned codePage;
    std::size_t size;
    const char* expected;  // null: refused, the output left as it was
  } cases[] = {
      {"a directory without its backslash", "C:\\QV", "A.INI", 1252, 260, "C:\\QV\\A.INI"},
      {"a directory with it", "C:\\QV\\", "A.INI", 1252, 260, "C:\\QV\\A.INI"},
      {"a drive root", "E:\\", "STANDARD", 1252, 260, "E:\\STANDARD"},
      {"an empty directory: the bare name", "", "A.INI", 1252, 260, "A.INI"},
      {"a trail byte of 0x5C is no backslash", "C:\\\x95\x5C", "A", 932, 260, "C:\\\x95\x5C\\A"},
      {"the same byte in a single-byte code page is one", "C:\\\x95\x5C", "A", 1252, 260, "C:\\\x95\x5C" "A"},
      {"an exact fit", "C:\\QV", "A.INI", 1252, 12, "C:\\QV\\A.INI"},
      {"one byte short", "C:\\QV", "A.INI", 1252, 11, nullptr},
      {"a long directory and a name past 259", std::string(250, 'D'), "LONGNAME.TXT", 1252, 260, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    plat::UseAnsiCodePage(c.codePage);
    std::vector<char> out(c.size + 1, '#');
    // The output starts empty, so a refused join can be seen to leave it untouched.
    out[0] = '\0';
    const bool joined = JoinPath(out.data(), c.size, c.directory.c_str(), c.file);
    EXPECT_EQ(c.expected != nullptr, joined);
    EXPECT_STREQ(c.expected != nullptr ? c.expected : "", out.data());
    EXPECT_EQ('#', out[c.size]) << "nothing past the size given";
  }
  plat::UseAnsiCodePage(0);
  // The output may be the directory itself.
  char path[plat::kPathSize] = "D:\\MEDIUM";
  // The output and the directory are the same buffer, so the join must read the directory before
  // it writes over it.
  EXPECT_TRUE(JoinPath(path, sizeof path, path, "STANDARD"));
  EXPECT_STREQ("D:\\MEDIUM\\STANDARD", path);
}

// Deterministic bytes for a given size. i*7 repeats every 256 bytes, and the i/251 term shifts the
// sequence every 251 bytes, so blocks at different offsets differ. For example i=1 gives 7, and
// i=251 gives (1757+1)&0xFF = 222.
std::string Pattern(std::size_t size) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return s;
}

struct CopyCase {
  const char* name;
  std::size_t sourceSize;
  // Bytes written to the destination before the copy, so the test shows that longer old contents
  // do not survive.
  const char* existingDest;  // null: no destination yet
};

// Each row has its own source and destination names, so nothing one row leaves behind affects the
// next. The source is read again afterwards to show the copy left it unchanged.
TEST(CopyOneFile, CopiesTheBytesWhateverTheDestinationHeld) {
  const CopyCase cases[] = {
      {"empty source, new destination", 0, nullptr},
      {"empty source, longer destination", 0, "old contents"},
      {"small text", 5, nullptr},
      {"binary with CR LF and Ctrl-Z", 300, nullptr},
      {"one buffer exactly", kCopyBufferCap, nullptr},
      {"one byte past a buffer", kCopyBufferCap + 1, nullptr},
      {"several passes", 3 * kCopyBufferCap + 17, nullptr},
      {"shorter than the destination", 10, "a much longer old destination file"},
  };
  const std::string dir = FreshDir("copy-bytes");
  int n = 0;
  for (const CopyCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string source = dir + "src" + std::to_string(n) + ".bin";
    const std::string dest = dir + "dst" + std::to_string(n) + ".bin";
    ++n;
    std::string bytes = Pattern(c.sourceSize);
    // CR LF and Ctrl-Z spliced in at offset 10 must come through byte for byte.
    if (c.sourceSize == 300) bytes.replace(10, 3, "\r\n\x1a");
    ASSERT_TRUE(WriteFile(source, bytes));
    if (c.existingDest != nullptr) {
      ASSERT_TRUE(WriteFile(dest, c.existingDest));
    }
    EXPECT_EQ(0, CopyOneFile(source.c_str(), dest.c_str()));
    EXPECT_EQ(bytes, ReadFile(dest).value_or("<missing>"));
    EXPECT_EQ(bytes, ReadFile(source).value_or("<missing>"));
  }
}

TEST(CopyOneFile, ReportsFailuresAndLeavesFilesAsTheyWere) {
  const std::string dir = FreshDir("copy-failures");
  ASSERT_TRUE(WriteFile(dir + "source.txt", "source contents"));

  // A missing source: 2, and no destination appears.
  EXPECT_EQ(2, CopyOneFile((dir + "absent.txt").c_str(), (dir + "made.txt").c_str()));
  EXPECT_FALSE(Exists(dir + "made.txt"));

  // A destination directory that does not exist: 2, and the source is closed again (Windows
  // would refuse to delete a file that is still open).
  EXPECT_EQ(2, CopyOneFile((dir + "source.txt").c_str(), (dir + "nodir\\dest.txt").c_str()));
  // A file of its own, which the test deletes after the failed copy; the delete only succeeds if
  // the copy closed the source again.
  ASSERT_TRUE(WriteFile(dir + "closed.txt", "x"));
  EXPECT_EQ(2, CopyOneFile((dir + "closed.txt").c_str(), (dir + "nodir\\dest.txt").c_str()));
  EXPECT_TRUE(plat::DeleteFileAt((dir + "closed.txt").c_str()));

  // Names that differ only in letter case are one file: 0, and nothing is touched.
  EXPECT_EQ(0, CopyOneFile((dir + "source.txt").c_str(), (dir + "SOURCE.TXT").c_str()));
  EXPECT_EQ("source contents", ReadFile(dir + "source.txt").value_or(""));
  EXPECT_EQ(0, CopyOneFile((dir + "absent.txt").c_str(), (dir + "ABSENT.txt").c_str()));
  EXPECT_FALSE(Exists(dir + "absent.txt"));

  // A directory is no source.
  plat::MakeDirectory((dir + "adir").c_str());
  EXPECT_EQ(13, CopyOneFile((dir + "adir").c_str(), (dir + "fromdir.txt").c_str()));
  EXPECT_FALSE(Exists(dir + "fromdir.txt"));
}

TEST(CopyOneFile, KeepsAReadOnlyDestination) {
  // On such a host the read-only flag would not stop the write, so the 13 expected below could not
  // be checked.
  if (ReadOnlyIgnoredHere()) GTEST_SKIP() << "this host lets a program write read-only files (Wine run as root)";
  const std::string dir = FreshDir("copy-read-only");
  ASSERT_TRUE(WriteFile(dir + "source.txt", "new"));
  ASSERT_TRUE(WriteFile(dir + "locked.txt", "kept contents"));
  ASSERT_TRUE(plat::SetReadOnly((dir + "locked.txt").c_str(), true));
  EXPECT_EQ(13, CopyOneFile((dir + "source.txt").c_str(), (dir + "locked.txt").c_str()));
  EXPECT_EQ("kept contents", ReadFile(dir + "locked.txt").value_or(""));
  // The failed delete shows the flag is still set after the refused copy.
  EXPECT_FALSE(plat::DeleteFileAt((dir + "locked.txt").c_str()));
  ASSERT_TRUE(plat::SetReadOnly((dir + "locked.txt").c_str(), false));
  EXPECT_EQ(0, CopyOneFile((dir + "source.txt").c_str(), (dir + "locked.txt").c_str()));
  EXPECT_EQ("new", ReadFile(dir + "locked.txt").value_or(""));
}

// Each row names one file twice: through a hard link, through a link in another directory, or
// through a ".." segment. The copy returns kErrInvalid and the only copy keeps its bytes.
TEST(CopyOneFile, LeavesOneFileUnderTwoNamesAsItWas) {
  // The destination is the source under another name: cutting it would lose the source.
  const std::string dir = FreshDir("copy-same-file");
  ASSERT_TRUE(WriteFile(dir + "source.cab", "the only copy"));
  ASSERT_TRUE(plat::MakeHardLink((dir + "source.cab").c_str(), (dir + "linked.cab").c_str()));
  plat::MakeDirectory((dir + "sub").c_str());
  ASSERT_TRUE(plat::MakeHardLink((dir + "source.cab").c_str(), (dir + "sub\\other.cab").c_str()));
  const struct {
    const char* name;
    std::string from;
    std::string to;
  } cases[] = {
      {"a hard link as destination", dir + "source.cab", dir + "linked.cab"},
      {"a hard link as source", dir + "linked.cab", dir + "source.cab"},
      {"a hard link in another directory", dir + "source.cab", dir + "sub\\other.cab"},
      {"a name with a dot segment", dir + "source.cab", dir + "sub\\..\\source.cab"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(plat::kErrInvalid, CopyOneFile(c.from.c_str(), c.to.c_str()));
    EXPECT_EQ("the only copy", ReadFile(dir + "source.cab").value_or("<gone>"));
  }
}

// The destination name is a hard link to a third file. After the copy it holds the new bytes while
// the third file keeps its own, so the copy replaced that name rather than writing through it.
TEST(CopyOneFile, GivesANameThatAnotherFileSharesAFileOfItsOwn) {
  // The destination is a second name of a third file: that file keeps its bytes, and the
  // destination name gets the copy.
  const std::string dir = FreshDir("copy-shared-name");
  ASSERT_TRUE(WriteFile(dir + "source.cab", "new contents"));
  ASSERT_TRUE(WriteFile(dir + "third.dat", "someone else's bytes"));
  ASSERT_TRUE(plat::MakeHardLink((dir + "third.dat").c_str(), (dir + "dest.cab").c_str()));
  EXPECT_EQ(0, CopyOneFile((dir + "source.cab").c_str(), (dir + "dest.cab").c_str()));
  EXPECT_EQ("new contents", ReadFile(dir + "dest.cab").value_or("<missing>"));
  EXPECT_EQ("someone else's bytes", ReadFile(dir + "third.dat").value_or("<gone>"));
  EXPECT_EQ("new contents", ReadFile(dir + "source.cab").value_or("<gone>"));
}

// The platform's own reads, each asked-for size noted; writes counted and let go, so that a
// copy of gigabytes costs no disk.
std::vector<unsigned> g_hugeReads;
// The total of every count passed to DiscardingWrite. That function reports each write as fully
// stored and keeps nothing.
unsigned long long g_hugeWritten = 0;
int NotingRead(int handle, void* buffer, unsigned count, int* error) {
  g_hugeReads.push_back(count);
  return plat::SystemFileCalls().read(handle, buffer, count, error);
}
int DiscardingWrite(int, const void*, unsigned count, int*) {
  g_hugeWritten += count;
  return static_cast<int>(count);
}

// The size is 2^32 + 10 = 4294967306 bytes. The count expects ceil(size / kCopyBufferCap) reads,
// each asking the full cap, with no extra read that finds the end of the file.
TEST(CopyOneFile, CopiesAFilePastFourGibibytesInFullPasses) {
  // A sparse file of 4 GiB and 10 bytes: its length does not fit 32 bits.
  const std::string dir = FreshDir("copy-huge");
  const unsigned long long size = (1ull << 32) + 10;
  ASSERT_TRUE(MakeSparseFile(dir + "huge.cab", size));
  int error = 0;
  const int handle = plat::SystemFileCalls().open((dir + "huge.cab").c_str(), plat::OpenMode::kReadBinary, &error);
  ASSERT_GE(handle, 0);
  // Checks through the platform's own length call that the sparse file's length really is past 32
  // bits before the copy is tried.
  EXPECT_EQ(static_cast<long long>(size), plat::SystemFileCalls().length(handle));
  plat::SystemFileCalls().close(handle);

  plat::FileCalls calls = plat::SystemFileCalls();
  calls.read = NotingRead;
  calls.write = DiscardingWrite;
  g_hugeReads.clear();
  g_hugeWritten = 0;
  // The swapped calls are installed only inside the lambda, so the platform's own calls are back
  // before the expectations run.
  const int result = [&] {
    ScopedFileCalls noting(calls);
    return CopyOneFile((dir + "huge.cab").c_str(), (dir + "copy.cab").c_str());
  }();
  EXPECT_EQ(0, result);
  EXPECT_EQ(size, g_hugeWritten);
  const std::size_t passes = static_cast<std::size_t>((size + kCopyBufferCap - 1) / kCopyBufferCap);
  ASSERT_EQ(passes, g_hugeReads.size());
  for (unsigned asked : g_hugeReads) ASSERT_EQ(kCopyBufferCap, asked);
}

// Faults injected under the copy: the platform's own calls, with some replaced.
struct Injected {
  // The count asked by every read in order, including a read made to fail.
  std::vector<unsigned> readSizes;
  // How many allocations still fail before FaultyAllocate passes them on.
  int allocationsToFail = 0;
  // What InjectedAvailableMemory reports to the copy.
  unsigned long availableMemory = 0;
  int failReadAt = -1;    // the read (counted from 0) that fails
  int failWriteAt = -1;   // the write that fails
  int shortWriteAt = -1;  // the write that stores one byte less without an error
  int writes = 0;
};
Injected g_injected;

int CountingRead(int handle, void* buffer, unsigned count, int* error) {
  // A failing read is still recorded, so readSizes also shows what the failed read asked for.
  if (static_cast<int>(g_injected.readSizes.size()) == g_injected.failReadAt) {
    g_injected.readSizes.push_back(count);
    *error = plat::kErrIo;
    return -1;
  }
  g_injected.readSizes.push_back(count);
  return plat::SystemFileCalls().read(handle, buffer, count, error);
}

int FaultyWrite(int handle, const void* buffer, unsigned count, int* error) {
  const int index = g_injected.writes++;
  if (index == g_injected.failWriteAt) {
    *error = plat::kErrNoSpace;
    return -1;
  }
  // The guard keeps a zero-byte write from wrapping its unsigned count around.
  if (index == g_injected.shortWriteAt && count > 0) --count;
  return plat::SystemFileCalls().write(handle, buffer, count, error);
}

void* FaultyAllocate(std::size_t size) {
  if (g_injected.allocationsToFail > 0) {
    --g_injected.allocationsToFail;
    return nullptr;
  }
  return plat::SystemFileCalls().allocate(size);
}

unsigned long InjectedAvailableMemory() { return g_injected.availableMemory; }

// SetUp resets the injected state, builds calls_ from the platform's calls with four of them
// replaced, and installs it in faulty_ for the whole test. TearDown resets faulty_. Each test gets
// a directory named after itself.
class CopyWithFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    g_injected = Injected();
    calls_ = plat::SystemFileCalls();
    calls_.read = CountingRead;
    calls_.write = FaultyWrite;
    calls_.allocate = FaultyAllocate;
    calls_.available_memory = InjectedAvailableMemory;
    faulty_.emplace(calls_);
    dir_ = FreshDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override { faulty_.reset(); }

  plat::FileCalls calls_;
  std::optional<ScopedFileCalls> faulty_;
  std::string dir_;
};

TEST_F(CopyWithFaults, ReadsInPassesOfTheCappedBufferSize) {
  struct PassCase {
    std::size_t size;
    std::vector<unsigned> reads;
  };
  // A file smaller than the cap is read in one pass of its own size. A larger one is read in
  // passes of the full cap, so cap + 1 bytes take two reads that each ask cap.
  const PassCase cases[] = {
      {1, {1}},
      {kCopyBufferCap - 1, {kCopyBufferCap - 1}},
      {kCopyBufferCap, {kCopyBufferCap}},
      {kCopyBufferCap + 1, {kCopyBufferCap, kCopyBufferCap}},
      {2 * kCopyBufferCap, {kCopyBufferCap, kCopyBufferCap}},
  };
  for (const PassCase& c : cases) {
    SCOPED_TRACE(c.size);
    // Reset per row, so readSizes holds only this row's reads.
    g_injected = Injected();
    const std::string bytes = Pattern(c.size);
    ASSERT_TRUE(WriteFile(dir_ + "in.bin", bytes));
    EXPECT_EQ(0, CopyOneFile((dir_ + "in.bin").c_str(), (dir_ + "out.bin").c_str()));
    EXPECT_EQ(c.reads, g_injected.readSizes);
    EXPECT_EQ(bytes, ReadFile(dir_ + "out.bin").value_or(""));
  }
}

// The first allocation fails, so the copy retries with a buffer of the reported 300 bytes. 1000
// bytes then take four reads of 300, the last one asking 300 although only 100 remain.
TEST_F(CopyWithFaults, RetriesTheBufferSizedByAvailableMemory) {
  const std::string bytes = Pattern(1000);
  ASSERT_TRUE(WriteFile(dir_ + "in.bin", bytes));
  g_injected.allocationsToFail = 1;
  g_injected.availableMemory = 300;
  EXPECT_EQ(0, CopyOneFile((dir_ + "in.bin").c_str(), (dir_ + "out.bin").c_str()));
  EXPECT_EQ(bytes, ReadFile(dir_ + "out.bin").value_or(""));
  EXPECT_EQ((std::vector<unsigned>{300, 300, 300, 300}), g_injected.readSizes);
}

// Both allocations fail: the copy returns 12 without a single read, and the longer old destination
// is left empty.
TEST_F(CopyWithFaults, NoMemoryAtAllGivesTwelveAndAnEmptyDestination) {
  ASSERT_TRUE(WriteFile(dir_ + "in.bin", "contents"));
  ASSERT_TRUE(WriteFile(dir_ + "out.bin", "older and longer contents"));
  g_injected.allocationsToFail = 2;
  g_injected.availableMemory = 1u << 30;
  EXPECT_EQ(12, CopyOneFile((dir_ + "in.bin").c_str(), (dir_ + "out.bin").c_str()));
  EXPECT_EQ("", ReadFile(dir_ + "out.bin").value_or("<missing>"));
  EXPECT_TRUE(g_injected.readSizes.empty());
}

bool UnknownIdentity(int, plat::FileIdentity*) { return false; }
int FailedTruncate(int) { return plat::kErrIo; }

// The destination is cut only once the copy knows it is another file than the source. If that
// cannot be told, or the cut fails, the old contents stay. The delete at the end shows the
// destination was closed again.
TEST_F(CopyWithFaults, AnExistingDestinationIsCutOnlyWhenItIsKnownToBeAnotherFile) {
  const struct {
    const char* name;
    bool (*identity)(int, plat::FileIdentity*);
    int (*truncate)(int);
    int expected;
  } cases[] = {
      {"which file it is cannot be told", UnknownIdentity, nullptr, plat::kErrInvalid},
      {"cutting it fails", nullptr, FailedTruncate, plat::kErrIo},
  };
  ASSERT_TRUE(WriteFile(dir_ + "in.bin", "new"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteFile(dir_ + "out.bin", "kept as it was"));
    // A null in the row means the platform's own call.
    calls_.identity = c.identity != nullptr ? c.identity : plat::SystemFileCalls().identity;
    calls_.truncate = c.truncate != nullptr ? c.truncate : plat::SystemFileCalls().truncate;
    EXPECT_EQ(c.expected, CopyOneFile((dir_ + "in.bin").c_str(), (dir_ + "out.bin").c_str()));
    EXPECT_EQ("kept as it was", ReadFile(dir_ + "out.bin").value_or("<missing>"));
    EXPECT_TRUE(plat::DeleteFileAt((dir_ + "out.bin").c_str())) << "closed again";
  }
}

// The source holds three buffers. Each row's expected bytes are those written before the fault. A
// write that stores one byte less without an error still ends the copy with kErrNoSpace and cap −
// 1 bytes in the destination.
TEST_F(CopyWithFaults, AFailedPassEndsTheCopyWithItsErrorNumber) {
  struct FaultCase {
    const char* name;
    int failReadAt;
    int failWriteAt;
    int shortWriteAt;
    int expected;
    std::size_t keptBytes;
  };
  const FaultCase cases[] = {
      {"second read fails", 1, -1, -1, plat::kErrIo, kCopyBufferCap},
      {"first write fails", -1, 0, -1, plat::kErrNoSpace, 0},
      {"second write fails", -1, 1, -1, plat::kErrNoSpace, kCopyBufferCap},
      {"a short write is no success", -1, -1, 0, plat::kErrNoSpace, kCopyBufferCap - 1},
  };
  const std::string bytes = Pattern(3 * kCopyBufferCap);
  ASSERT_TRUE(WriteFile(dir_ + "in.bin", bytes));
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    g_injected = Injected();
    g_injected.failReadAt = c.failReadAt;
    g_injected.failWriteAt = c.failWriteAt;
    g_injected.shortWriteAt = c.shortWriteAt;
    EXPECT_EQ(c.expected, CopyOneFile((dir_ + "in.bin").c_str(), (dir_ + "out.bin").c_str()));
    EXPECT_EQ(bytes.substr(0, c.keptBytes), ReadFile(dir_ + "out.bin").value_or("<missing>"));
  }
}


// A destination name that is a symbolic link to another file: the link is replaced by a file of
// its own, and what it led to keeps its bytes.
TEST(CopyOneFile, ReplacesALinkNameInsteadOfWritingThroughIt) {
#ifdef _WIN32
  // On Windows the test is skipped; the link is made through the host below.
  GTEST_SKIP() << "the link is the host's symbolic link; a Windows program under Wine cannot make one";
#else
  const std::string dir = FreshDir("copy-link-name");
  ASSERT_TRUE(WriteFile(dir + "source.cab", "new contents"));
  ASSERT_TRUE(WriteFile(dir + "third.dat", "someone else's bytes"));
  std::string host;
  ASSERT_TRUE(plat::posix::HostPath(dir.c_str(), &host));
  // The link is made through the host path, because the program itself cannot create one.
  ASSERT_EQ(0, symlink("third.dat", (host + "/dest.cab").c_str()));
  EXPECT_EQ(0, CopyOneFile((dir + "source.cab").c_str(), (dir + "dest.cab").c_str()));
  // After the copy, dest.cab is no longer a link but a file of its own.
  EXPECT_FALSE(plat::IsLinkName((dir + "dest.cab").c_str()));
  EXPECT_EQ("new contents", ReadFile(dir + "dest.cab").value_or("<missing>"));
  EXPECT_EQ("someone else's bytes", ReadFile(dir + "third.dat").value_or("<gone>"));
#endif
}

}  // namespace
