// What a directory listing of the Linux machine never enters, and so neither does a walk.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/locator.h"
#include "platform/directory.h"
#include "platform/path_size.h"

#ifndef _WIN32
#include <dirent.h>
#include <sys/stat.h>
#endif

namespace {

// The test machine's D:\PSEUDO links to the host's /proc, /sys, /dev and /run: what lies there
// is the kernel's view of itself, which can change while it is read and never ends (/proc/self
// holds /proc/self/root, the host's root). The walk never goes in and never returns a path
// below them.
TEST(FindFileInTree, NeverWalksIntoTheHostsPseudoFileSystems) {
#ifdef _WIN32
  GTEST_SKIP() << "the host's pseudo file systems (/proc, /sys, /dev, /run) lie on the Linux machine only";
#else
  // (D:\PSEUDO also holds links named cmdline and null straight to /proc/cmdline and /dev/null.)
  std::vector<std::pair<std::string, std::string>> cases = {
      {"proc", "cmdline"}, {"proc", "status"}, {"sys", "uevent"}, {"dev", "null"}};
  // A file of /run, whichever this host has, where /run is a file system of its own.
  struct stat root;
  struct stat run;
  if (stat("/", &root) == 0 && stat("/run", &run) == 0 && run.st_dev != root.st_dev) {
    if (DIR* listing = opendir("/run")) {
      while (const dirent* d = readdir(listing)) {
        if (d->d_name[0] != '.' && d->d_type == DT_REG) {
          cases.emplace_back("run", d->d_name);
          break;
        }
      }
      closedir(listing);
    }
  }
  for (const auto& [tree, name] : cases) {
    SCOPED_TRACE("/" + tree + ": " + name);
    char found[plat::kPathSize] = "untouched";
    EXPECT_EQ(0, FindFileInTree(name.c_str(), found, "D:\\PSEUDO"));
    EXPECT_EQ(0, FindFileInTree(name.c_str(), found, ("D:\\PSEUDO\\" + tree).c_str()));
    EXPECT_STREQ("untouched", found);
  }
#endif
}


// The listing itself: the links of D:\\PSEUDO into the kernel's file systems are not listed, and
// a listing of one of them gives nothing (/run only where it is a file system of its own; else
// it holds plain files).
TEST(DirectoryListing, NeverListsTheHostsPseudoFileSystems) {
#ifdef _WIN32
  GTEST_SKIP() << "the host's pseudo file systems (/proc, /sys, /dev, /run) lie on the Linux machine only";
#else
  struct stat root;
  struct stat run;
  const bool runMounted = stat("/", &root) == 0 && stat("/run", &run) == 0 && run.st_dev != root.st_dev;
  std::vector<std::string> listed;
  plat::DirectoryListing top("D:\\PSEUDO\\*.*");
  plat::DirectoryEntry entry;
  while (top.Next(&entry)) {
    const std::string name = entry.name;
    if (name != "." && name != ".." && !(name == "run" && !runMounted)) listed.push_back(name);
  }
  EXPECT_EQ(std::vector<std::string>{}, listed);
  for (const char* tree : {"proc", "sys", "dev", "run"}) {
    if (std::string(tree) == "run" && !runMounted) continue;
    SCOPED_TRACE(tree);
    plat::DirectoryListing inside((std::string("D:\\PSEUDO\\") + tree + "\\*.*").c_str());
    EXPECT_FALSE(inside.Next(&entry)) << entry.name;
  }
#endif
}

}  // namespace
