// The Linux profile store against what a user's disk may hold: a FIFO or a device under an INI
// file's name, a file that is a link or has other names, its owner, mode and attributes, a
// umask, a time of last change in the future, temporaries a killed rewrite left, and file calls
// that fail part way. (Windows has its own profile functions; these are the Linux layer's
// promises.)
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/directory.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "tests/unit/test_support.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <future>
#include <thread>

#include "platform/posix/machine.h"
#include "platform/posix/profile_stats.h"
#endif

using namespace testing_support;

namespace {

#ifndef _WIN32
std::string Host(const std::string& path) {
  std::string host;
  EXPECT_TRUE(plat::posix::HostPath(path.c_str(), &host)) << path;
  return host;
}

std::string Value(const std::string& file, const char* key) {
  char value[64];
  plat::GetProfileValue("S", key, "(none)", value, sizeof value, file.c_str());
  return value;
}

#endif

// A FIFO, and links to a device that never ends and to one that is always empty: no INI file.
// A read gives the default at once, a write is refused, and each stays what it was.
TEST(ProfileStore, AFifoOrADeviceIsNoFile) {
#ifdef _WIN32
  GTEST_SKIP() << "the Linux store's own host files; Windows' profile functions keep their own";
#else
  const std::string dir = FreshDir("profile-special");
  const std::string fifo = dir + "FIFO.INI", zero = dir + "ZERO.INI", null = dir + "NULL.INI";
  ASSERT_EQ(0, mkfifo(Host(fifo).c_str(), 0644));
  ASSERT_EQ(0, symlink("/dev/zero", Host(zero).c_str()));
  ASSERT_EQ(0, symlink("/dev/null", Host(null).c_str()));
  for (const std::string& file : {fifo, zero, null}) {
    SCOPED_TRACE(file);
    auto attempt = std::async(std::launch::async, [file] {
      const std::string read = Value(file, "k");
      const bool written = plat::WriteProfileValue("S", "k", "v", file.c_str());
      plat::ProfileWriteBatch batch(file.c_str());
      const bool batched = plat::WriteProfileValue("S", "k", "v", file.c_str());
      return read + (written ? " written" : " refused") + (batched ? " batched" : " refused");
    });
    if (attempt.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
      ADD_FAILURE() << "waits on it";
      const int fd = open(Host(file).c_str(), O_RDWR | O_NONBLOCK);  // lets a waiting open go
      attempt.wait();
      if (fd >= 0) close(fd);
      continue;
    }
    EXPECT_EQ("(none) refused refused", attempt.get());
  }
  struct stat st;
  EXPECT_TRUE(lstat(Host(fifo).c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
  EXPECT_TRUE(lstat(Host(zero).c_str(), &st) == 0 && S_ISLNK(st.st_mode));
#endif
}

// A rewrite leaves the user's file the user's: owner and group (set where this process may),
// mode, the hidden attribute; a link stays a link and the file it leads to gets the change; a
// file with a second name is replaced under this name only (a whole file, never half of one),
// the other name keeping what it had; a new file honours the umask.
TEST(ProfileStore, TheRewrittenFileStaysTheUsers) {
#ifdef _WIN32
  GTEST_SKIP() << "the Linux store's own host files; Windows' profile functions keep their own";
#else
  const std::string dir = FreshDir("profile-ownership");
  const std::string file = dir + "QV400.INI";
  ASSERT_TRUE(WriteFile(file, "[S]\r\nold=1\r\n"));
  const std::string host = Host(file);
  ASSERT_EQ(0, chmod(host.c_str(), 0640));
  ASSERT_TRUE(plat::SetHidden(file.c_str(), true));
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(0, chown(host.c_str(), 65534, 65534));
  }
  ASSERT_TRUE(plat::WriteProfileValue("S", "new", "2", file.c_str()));
  struct stat st;
  ASSERT_EQ(0, stat(host.c_str(), &st));
  EXPECT_EQ(0640u, st.st_mode & 07777);
  if (root) {
    EXPECT_EQ(65534u, st.st_uid);
    EXPECT_EQ(65534u, st.st_gid);
  }
  char attribute[16] = "";
  EXPECT_GT(getxattr(host.c_str(), "user.DOSATTRIB", attribute, sizeof attribute - 1), 0);
  EXPECT_EQ(std::string("0x2"), std::string(attribute).substr(0, 3));
  EXPECT_EQ("2", Value(file, "new"));

  const std::string real = dir + "REAL.INI", linked = dir + "LINKED.INI";
  ASSERT_TRUE(WriteFile(real, "[S]\r\nold=1\r\n"));
  ASSERT_EQ(0, symlink("REAL.INI", Host(linked).c_str()));
  ASSERT_TRUE(plat::WriteProfileValue("S", "new", "3", linked.c_str()));
  EXPECT_TRUE(plat::IsLinkName(linked.c_str()));
  EXPECT_EQ("3", Value(real, "new"));

  const std::string named = dir + "NAMED.INI", other = dir + "OTHER.INI";
  ASSERT_TRUE(WriteFile(named, "[S]\r\nold=1\r\n"));
  ASSERT_TRUE(plat::MakeHardLink(named.c_str(), other.c_str()));
  ASSERT_TRUE(plat::WriteProfileValue("S", "new", "4", named.c_str()));
  EXPECT_EQ("4", Value(named, "new"));
  EXPECT_EQ("[S]\r\nold=1\r\n", ReadFile(other).value_or("(gone)"));

  const mode_t before = umask(077);
  const bool written = plat::WriteProfileValue("S", "k", "v", (dir + "FRESH.INI").c_str());
  umask(before);
  ASSERT_TRUE(written);
  ASSERT_EQ(0, stat(Host(dir + "FRESH.INI").c_str(), &st));
  EXPECT_EQ(0600u, st.st_mode & 07777);
#endif
}

// Temporaries that rewrites killed half-way left beside the file go with the next write; one a
// rewrite still holds stays, and so do the user's files whatever their names.
TEST(ProfileStore, ARewriteRemovesWhatKilledRewritesLeft) {
#ifdef _WIN32
  GTEST_SKIP() << "the Linux store's own host files; Windows' profile functions keep their own";
#else
  const std::string dir = FreshDir("profile-temporaries");
  const std::string file = dir + "QV400.INI";
  ASSERT_TRUE(WriteFile(file, "[S]\r\nk=1\r\n"));
  for (const char* name : {"QV400.INI.qvptmp.a1B2c3", "QV400.INI.qvptmp.ZZZZZZ"}) {
    ASSERT_TRUE(WriteFile(dir + name, "[S]\r\nk=ha"));
  }
  const char* users[] = {"QV400.INI.backup", "QV400.INI.qvptmp.notmine", "QV400.INI.a1B2c3", "QV300.INI.qvptmp.a1B2c3"};
  for (const char* name : users) ASSERT_TRUE(WriteFile(dir + name, "the user's"));
  ASSERT_TRUE(WriteFile(dir + "QV400.INI.qvptmp.LIVE01", "being written"));
  const int live = open(Host(dir + "QV400.INI.qvptmp.LIVE01").c_str(), O_RDONLY);
  ASSERT_GE(live, 0);
  ASSERT_EQ(0, flock(live, LOCK_EX));
  ASSERT_TRUE(plat::WriteProfileValue("S", "k", "2", file.c_str()));
  close(live);
  EXPECT_FALSE(Exists(dir + "QV400.INI.qvptmp.a1B2c3"));
  EXPECT_FALSE(Exists(dir + "QV400.INI.qvptmp.ZZZZZZ"));
  EXPECT_TRUE(Exists(dir + "QV400.INI.qvptmp.LIVE01"));
  for (const char* name : users) EXPECT_EQ("the user's", ReadFile(dir + name).value_or("(gone)")) << name;
  EXPECT_EQ("2", Value(file, "k"));
#endif
}

// A file whose time of last change lies in the future (a copied file, a skewed clock) is parsed
// once and then kept like any other, not read again for every key.
TEST(ProfileStore, AFileDatedInTheFutureIsParsedOnce) {
#ifdef _WIN32
  GTEST_SKIP() << "the Linux store's own host files; Windows' profile functions keep their own";
#else
  const std::string file = FreshDir("profile-future") + "QV300.INI";
  std::string text = "[S]\r\n";
  for (int i = 0; i < 50; ++i) text += "k" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
  ASSERT_TRUE(WriteFile(file, text));
  ASSERT_TRUE(plat::SetLastWriteTime(file.c_str(), static_cast<long long>(std::time(nullptr)) + 3600));
  const unsigned long before = plat::posix::ProfileFilesRead();
  for (int i = 0; i < 50; ++i) EXPECT_EQ(std::to_string(i), Value(file, ("k" + std::to_string(i)).c_str()));
  EXPECT_EQ(1ul, plat::posix::ProfileFilesRead() - before);
#endif
}

}  // namespace

namespace {

// The file calls of a rewrite, one of them failing: which, and after how many calls of its kind.
// Reads and writes pass 16 bytes at most, so that a file takes several of each.
struct Fault {
  const char* call;
  int after;
};
Fault g_fault;
int g_calls = 0;
bool g_fired = false;

bool Fails(const char* call) {
  if (std::strcmp(call, g_fault.call) != 0 || g_calls++ != g_fault.after) return false;
  g_fired = true;
  return true;
}
int OpenOrFail(const char* path, plat::OpenMode mode, int* error) {
  if (Fails("open")) {
    *error = plat::kErrIo;
    return -1;
  }
  return plat::SystemFileCalls().open(path, mode, error);
}
int ReadOrFail(int handle, void* buffer, unsigned count, int* error) {
  if (Fails("read")) {
    *error = plat::kErrIo;
    return -1;
  }
  return plat::SystemFileCalls().read(handle, buffer, count < 16 ? count : 16, error);
}
int WriteOrFail(int handle, const void* buffer, unsigned count, int* error) {
  if (Fails("write")) {
    *error = plat::kErrNoSpace;
    return -1;
  }
  return plat::SystemFileCalls().write(handle, buffer, count < 16 ? count : 16, error);
}
int FlushOrFail(int handle) { return Fails("flush") ? plat::kErrIo : plat::SystemFileCalls().flush(handle); }
bool RenameOrFail(const char* from, const char* to) {
  return !Fails("rename") && plat::SystemFileCalls().rename(from, to);
}

// The platform's own calls with one fault set, in effect while this lives.
plat::FileCalls FailingCalls(Fault fault) {
  g_fault = fault;
  g_calls = 0;
  g_fired = false;
  plat::FileCalls calls = plat::SystemFileCalls();
  calls.open = OpenOrFail;
  calls.read = ReadOrFail;
  calls.write = WriteOrFail;
  calls.flush = FlushOrFail;
  calls.rename = RenameOrFail;
  return calls;
}

std::vector<std::string> Listed(const std::string& dir) {
  std::vector<std::string> names;
  plat::DirectoryListing listing((dir + "*.*").c_str());
  plat::DirectoryEntry entry;
  while (listing.Next(&entry)) {
    if (std::strcmp(entry.name, ".") != 0 && std::strcmp(entry.name, "..") != 0) names.push_back(entry.name);
  }
  return names;
}

// A write, or a batch, whose file call fails part way: the file keeps every byte it had, no
// temporary stays beside it, the failure is reported, and reads give the file as it is.
TEST(ProfileStore, AFailedFileCallLeavesTheFileAsItWas) {
#ifdef _WIN32
  GTEST_SKIP() << "the Windows build's profile functions are Windows' own and make no file calls of ours";
#endif
  const Fault faults[] = {
      {"open", 0},  // the file, read before it is written
      {"open", 1},  // the temporary
      {"read", 0},   {"read", 3},  {"write", 0}, {"write", 4}, {"flush", 0}, {"rename", 0},
  };
  std::string before = "[S]\r\n";
  for (int i = 0; i < 8; ++i) before += "key" + std::to_string(i) + "=value " + std::to_string(i) + "\r\n";
  int n = 0;
  for (const Fault& fault : faults) {
    for (const bool batched : {false, true}) {
      SCOPED_TRACE(std::string(fault.call) + " " + std::to_string(fault.after) + (batched ? " in a batch" : ""));
      const std::string dir = FreshDir("profile-faults-" + std::to_string(n++));
      const std::string file = dir + "QV400.INI";
      ASSERT_TRUE(WriteFile(file, before));
      bool written = false;
      bool ended = true;
      bool failedBeforeTheEnd = false;
      {
        const plat::FileCalls calls = FailingCalls(fault);
        ScopedFileCalls failing(calls);
        if (batched) {
          plat::ProfileWriteBatch batch(file.c_str());
          written = plat::WriteProfileValue("S", "key3", "changed", file.c_str()) &&
                    plat::WriteProfileValue("T", "new", "1", file.c_str());
          failedBeforeTheEnd = g_fired;
          ended = batch.End();
        } else {
          written = plat::WriteProfileValue("S", "key3", "changed", file.c_str());
          failedBeforeTheEnd = g_fired;
        }
        ASSERT_TRUE(g_fired) << "the call to fail was never made";
      }
      // A read that fails refuses the writes; a rewrite that fails fails the write, or the batch's end.
      EXPECT_FALSE(written && ended);
      if (batched) {
        EXPECT_EQ(failedBeforeTheEnd, !written);
      }
      EXPECT_EQ(before, ReadFile(file).value_or("<gone>"));
      EXPECT_EQ(std::vector<std::string>{"QV400.INI"}, Listed(dir));
      char value[32];
      plat::GetProfileValue("S", "key3", "", value, sizeof value, file.c_str());
      EXPECT_STREQ("value 3", value);
    }
  }
}

// The file calls reach the machine's drives only: a link leading outside all of them is not
// written through, and what it leads to keeps its bytes.
TEST(ProfileStore, ALinkLeadingOutsideTheDrivesIsNotWrittenThrough) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows' own profile functions decide where a link leads";
#else
  // The machine's own directory holds the drives' directories but lies on none of them.
  const std::string outside = plat::posix::PrefixDir() + "/outside-profile";
  mkdir(outside.c_str(), 0755);
  const std::string real = outside + "/OUT.INI";
  const std::string before = "[S]\r\nk=old\r\n";
  const auto bytesOutside = [&real] {
    std::string bytes;
    if (FILE* in = std::fopen(real.c_str(), "rb")) {
      for (int c; (c = std::fgetc(in)) != EOF;) bytes += static_cast<char>(c);
      std::fclose(in);
    }
    return bytes;
  };
  FILE* out = std::fopen(real.c_str(), "wb");
  ASSERT_NE(nullptr, out);
  std::fputs(before.c_str(), out);
  std::fclose(out);
  const std::string dir = FreshDir("profile-outside");
  std::string dirHost;
  ASSERT_TRUE(plat::posix::HostPath(dir.c_str(), &dirHost));
  ASSERT_EQ(0, symlink(real.c_str(), (dirHost + "/LINKED.INI").c_str()));
  const std::string file = dir + "LINKED.INI";

  EXPECT_FALSE(plat::WriteProfileValue("S", "k", "new", file.c_str()));
  EXPECT_EQ(5ul, plat::LastError());
  {
    plat::ProfileWriteBatch batch(file.c_str());
    EXPECT_FALSE(plat::WriteProfileValue("S", "k", "new", file.c_str()));
    EXPECT_TRUE(batch.End());
  }
  char value[16];
  plat::GetProfileValue("S", "k", "", value, sizeof value, file.c_str());
  EXPECT_STREQ("old", value) << "read through the link";
  EXPECT_EQ(before, bytesOutside());
  EXPECT_TRUE(plat::IsLinkName(file.c_str()));
  EXPECT_EQ(std::vector<std::string>{"LINKED.INI"}, Listed(dir));
#endif
}

}  // namespace
