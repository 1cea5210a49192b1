// Writes made in a batch (one rewrite of the file at its end, on Linux) leave exactly the bytes
// and the results that the same writes made one by one leave; reads see a file's changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/profile.h"
#include "tests/unit/test_support.h"

using namespace testing_support;

namespace {

struct Write {
  const char* section;
  const char* key;
  const char* value;
};

TEST(ProfileWriteBatch, LeavesTheBytesThatWritesOneByOneLeave) {
  const struct {
    const char* name;
    const char* initial;  // null: no file
    std::vector<Write> writes;
  } cases[] = {
      {"a new file", nullptr, {{"S", "a", "1"}, {"S", "b", "2"}, {"T", "c", "3"}, {"S", "a", "4"}}},
      {"keys replaced, added and deleted", "[S]\r\na=1\r\nb=2\r\n\r\n[T]\r\nc=3\r\n",
       {{"S", "b", "two"}, {"S", "d", "4"}, {"T", "c", nullptr}, {"S", "A", "one"}, {"T", nullptr, nullptr}}},
      {"names and values with blanks around them", "[S]\r\n",
       {{" S ", " k ", " v "}, {"S", "k", "v\t"}, {"  New Section  ", "x", "y  "}}},
      {"a key with '=' and one like a header", "[S]\r\na=1\r\n",
       {{"S", "k=j", "v"}, {"S", "[X]", "1"}, {"S", "k", "after"}, {"X", "k", "in X"}}},
      {"line breaks in a value", "[S]\r\n", {{"S", "k", "one\r\ntwo=2"}, {"S", "two", "3"}, {"S", "k", "x"}}},
      {"an empty section name, and []", "top=1\r\n[]\r\nhidden=2\r\n[S]\r\n",
       {{"", "top", "9"}, {"S", "a", "1"}, {"", "hidden", "8"}}},
      {"duplicate sections", "[S]\r\na=1\r\n[S]\r\nb=2\r\n", {{"S", "b", "3"}, {"S", "a", "4"}}},
      {"a UTF-8 file and a byte it cannot carry", "\xEF\xBB\xBF[S]\r\nk=\xC3\xA4\r\n",
       {{"S", "k", "\xE4"}, {"S", "u", "\x81x"}, {"S", "w", "\x80"}}},
      {"comments and lines without '='", "; note\r\n[S]\r\nnoeq\r\n;c=1\r\n",
       {{"S", "noeq", "1"}, {"S", ";c", "2"}, {"S", "n", "3"}}},
      {"nothing changes", "[S]\r\nk=v\r\n", {{"S", "k", "v"}, {"T", "x", nullptr}, {"U", nullptr, nullptr}}},
      {"blanks the last change wrote stay, whatever follows unchanged", "[S]\r\nk=v\r\n",
       {{"S", "k", "v  "}, {"S", "k", "v"}, {"S", "j", "1 "}, {"S", "j", "1"}}},
      {"a write that reads back as a section without a header, then more writes", nullptr,
       {{"]\r", "", ""}, {"\x01", "\x01", "\x01"}, {"", "", ""}}},
      {"a key named in other letter case", "[S]\r\nKey=1\r\n", {{"s", "KEY", "2 "}, {"S", "new ", "3"}}},
  };
  const std::string dir = FreshDir("profile-batch");
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string single = dir + "single" + std::to_string(n) + ".ini";
    const std::string batched = dir + "batched" + std::to_string(n) + ".ini";
    ++n;
    if (c.initial != nullptr) {
      ASSERT_TRUE(WriteFile(single, c.initial));
      ASSERT_TRUE(WriteFile(batched, c.initial));
    }
    // Write for write: one by one to one file, in a batch to the other.
    std::vector<bool> singleResults;
    std::vector<bool> batchedResults;
    {
      plat::ProfileWriteBatch batch(batched.c_str());
      for (const Write& w : c.writes) {
        singleResults.push_back(plat::WriteProfileValue(w.section, w.key, w.value, single.c_str()));
        batchedResults.push_back(plat::WriteProfileValue(w.section, w.key, w.value, batched.c_str()));
        // A read in the batch sees the write, as a read after a single write sees it.
        if (w.key != nullptr) {
          char inBatch[64];
          char afterSingle[64];
          plat::GetProfileValue(w.section, w.key, "<none>", inBatch, sizeof inBatch, batched.c_str());
          plat::GetProfileValue(w.section, w.key, "<none>", afterSingle, sizeof afterSingle, single.c_str());
          EXPECT_STREQ(afterSingle, inBatch) << w.section << "/" << w.key;
        }
      }
    }
    EXPECT_EQ(singleResults, batchedResults);
    EXPECT_EQ(ReadFile(single).value_or("<no file>"), ReadFile(batched).value_or("<no file>"));
  }
}

TEST(ProfileWriteBatch, ARefusedFileStaysAsItWas) {
  if (ReadOnlyIgnoredHere()) GTEST_SKIP() << "this host lets a program write read-only files (Wine run as root)";
  const std::string file = FreshDir("profile-batch-read-only") + "locked.ini";
  ASSERT_TRUE(WriteFile(file, "[S]\r\nk=v\r\n"));
  ASSERT_TRUE(plat::SetReadOnly(file.c_str(), true));
  {
    plat::ProfileWriteBatch batch(file.c_str());
    // Windows opens the file for writing first: even a write that would change nothing fails.
    EXPECT_FALSE(plat::WriteProfileValue("S", "k", "v", file.c_str())) << "a write that changes nothing";
    EXPECT_EQ(5ul, plat::LastError());
    EXPECT_FALSE(plat::WriteProfileValue("S", "k", "new", file.c_str()));
    EXPECT_EQ(5ul, plat::LastError());
  }
  EXPECT_EQ("[S]\r\nk=v\r\n", ReadFile(file).value_or("<gone>"));
  plat::SetReadOnly(file.c_str(), false);
}

TEST(ProfileWriteBatch, ADirectoryInTheFilesPlaceIsNeverReplaced) {
  const std::string dir = FreshDir("profile-batch-directory");
  for (const std::string name : {"single.ini", "batched.ini"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(0, plat::MakeDirectory((dir + name).c_str()));
    ASSERT_TRUE(WriteFile(dir + name + "\\inside.txt", "kept"));
    {
      plat::ProfileWriteBatch batch(name == "batched.ini" ? (dir + name).c_str() : "");
      EXPECT_FALSE(plat::WriteProfileValue("S", "k", "v", (dir + name).c_str()));
    }
    EXPECT_TRUE(plat::IsDirectory((dir + name).c_str()));
    EXPECT_EQ("kept", ReadFile(dir + name + "\\inside.txt").value_or("<gone>"));
  }
}

// The value of S.k as a fresh read gives it, "<none>" when there is none.
std::string ValueOfK(const std::string& file) {
  char value[16];
  plat::GetProfileValue("S", "k", "<none>", value, sizeof value, file.c_str());
  return value;
}

TEST(ProfileReads, SeeAFileThatChanged) {
  // Changed at once with the same size (within one tick of the file system's clock), and
  // changed long after its last change: both are read again.
  const std::string file = FreshDir("profile-changed") + "changing.ini";
  ASSERT_TRUE(WriteFile(file, "[S]\r\nk=one\r\n"));
  EXPECT_EQ("one", ValueOfK(file));
  ASSERT_TRUE(WriteFile(file, "[S]\r\nk=two\r\n"));
  EXPECT_EQ("two", ValueOfK(file));
  ASSERT_TRUE(plat::SetLastWriteTime(file.c_str(), 1000000000ll));
  EXPECT_EQ("two", ValueOfK(file));
  ASSERT_TRUE(WriteFile(file, "[S]\r\nk=six\r\n"));
  EXPECT_EQ("six", ValueOfK(file));
  plat::DeleteFileAt(file.c_str());
  EXPECT_EQ("<none>", ValueOfK(file)) << "and its end";
}

// Rewritten with the same size and its time of last change put back, as a copy that keeps times
// does it: read again all the same, by the status change time.
TEST(ProfileReads, SeeAFileRewrittenWithItsOldTimePutBack) {
#ifdef _WIN32
  GTEST_SKIP() << "Wine's own profile functions keep a file by its size and time of last change alone, and read the old text";
#else
  const std::string file = FreshDir("profile-time-put-back") + "changing.ini";
  ASSERT_TRUE(WriteFile(file, "[S]\r\nk=two\r\n"));
  ASSERT_TRUE(plat::SetLastWriteTime(file.c_str(), 1000000000ll));
  ASSERT_EQ("two", ValueOfK(file));
  ASSERT_TRUE(WriteFile(file, "[S]\r\nk=six\r\n"));
  ASSERT_EQ("six", ValueOfK(file));
  ASSERT_TRUE(plat::SetLastWriteTime(file.c_str(), 1000000000ll));
  EXPECT_EQ("six", ValueOfK(file));
  ASSERT_TRUE(WriteFile(file, "[S]\r\nk=ten\r\n"));
  ASSERT_TRUE(plat::SetLastWriteTime(file.c_str(), 1000000000ll));
  EXPECT_EQ("ten", ValueOfK(file));
#endif
}

}  // namespace
