#include "tests/unit/test_support.h"

#include <chrono>
#include <cstdio>

#include "platform/files.h"
#include "platform/process.h"

namespace testing_support {

namespace {

const std::string& RunDir() {
  static const std::string dir = [] {
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    char name[64];
    std::snprintf(name, sizeof name, "D:\\run%llx", static_cast<unsigned long long>(ticks));
    plat::MakeDirectory(name);
    return std::string(name) + "\\";
  }();
  return dir;
}

}  // namespace

std::string FreshDir(const std::string& name) {
  const std::string dir = RunDir() + name;
  plat::MakeDirectory(dir.c_str());
  return dir + "\\";
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  const plat::FileCalls& io = plat::PlatformFileCalls();
  int error = 0;
  int fd = io.open(path.c_str(), plat::OpenMode::kCreateNewBinary, &error);
  if (fd < 0 && error == plat::kErrExists) fd = io.open(path.c_str(), plat::OpenMode::kTruncateBinary, &error);
  if (fd < 0) return false;
  const int n = bytes.empty() ? 0 : io.write(fd, bytes.data(), static_cast<unsigned>(bytes.size()), &error);
  io.close(fd);
  return n == static_cast<int>(bytes.size());
}

std::optional<std::string> ReadFile(const std::string& path) {
  const plat::FileCalls& io = plat::PlatformFileCalls();
  int error = 0;
  const int fd = io.open(path.c_str(), plat::OpenMode::kReadBinary, &error);
  if (fd < 0) return std::nullopt;
  std::string out;
  char buffer[4096];
  int n;
  while ((n = io.read(fd, buffer, sizeof buffer, &error)) > 0) out.append(buffer, n);
  io.close(fd);
  if (n < 0) return std::nullopt;
  return out;
}

bool Exists(const std::string& path) { return plat::PathExists(path.c_str()); }

std::string CurrentDir() {
  char buffer[260] = "";
  plat::GetCurrentDir(buffer, sizeof buffer);
  return buffer;
}

bool ReadOnlyIgnoredHere() {
#ifndef _WIN32
  return false;  // the Linux layer enforces the attribute itself, also for root
#else
  static const bool ignored = [] {
    const std::string probe = FreshDir("read-only-probe") + "probe.txt";
    WriteFile(probe, "x");
    plat::SetReadOnly(probe.c_str(), true);
    int error = 0;
    const int fd = plat::PlatformFileCalls().open(probe.c_str(), plat::OpenMode::kTruncateBinary, &error);
    if (fd >= 0) plat::PlatformFileCalls().close(fd);
    plat::SetReadOnly(probe.c_str(), false);
    return fd >= 0;
  }();
  return ignored;
#endif
}

std::vector<ShownMessage>& ShownMessages() {
  static std::vector<ShownMessage> shown;
  return shown;
}

}  // namespace testing_support
