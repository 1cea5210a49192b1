// The Windows machine that the POSIX back end stands in for: a directory laid out as a Wine
// prefix (dosdevices/<letter>: links name the drives, drive C holds the Windows directory), the
// current drive and a current directory per drive, and Windows paths resolved on the host with
// every component matched without regard to letter case.
#pragma once

#include <string>

namespace plat {
namespace posix {

// The machine's directory: QVP_PREFIX, or $HOME/.qvp. A missing one is laid out on first use
// as a fresh Wine prefix is: drive C for the Windows directory, drive Z for the host's root.
const std::string& PrefixDir();

// Host directory of a drive's root, or "" when the drive does not exist.
std::string DriveRootOnHost(char letter);

// The full Windows form of a path ("C:\DIR\NAME", a drive root as "C:\"), taking drive-relative
// and relative forms against the current drive and directories. False for forms the machine
// does not have (UNC names, a bad drive letter).
bool FullWindowsPath(const char* path, std::string* full);

// The host path of a Windows path. Each existing component is matched without regard to letter
// case; the rest are taken as written, so that a name to be created lands where Windows would
// put it. False when the drive does not exist.
bool HostPath(const char* path, std::string* host);

// The Windows path of an existing host path, through the drive whose root holds it most closely.
bool WindowsPathOfHost(const std::string& host, std::string* windowsPath);

// The current directory in full Windows form; "" when the host's current directory has no
// Windows name (it lies outside every drive, or a name on its way holds a backslash).
std::string CurrentDirectory();
// The host's own name of its current directory, for messages.
std::string HostCurrentDirectory();
// Changes the current directory (and drive); 0 or an error number.
int SetCurrentDirectory(const char* path);

// The host's errno turned into the Windows run-time library's number for the same failure.
int WindowsErrorNumber(int hostErrno);

// What an open of a file gave (a descriptor, or -1 with errno), kept only when it is a regular
// file: -1 with *error set otherwise (notRegular when it is something else, which is closed).
int RegularFileOnly(int fd, int notRegular, int* error);

// The read-only attribute: a file without any write permission bit (a link's own mode says
// nothing, and a directory has no such attribute here).
constexpr bool IsReadOnlyMode(unsigned mode) { return (mode & 0222) == 0; }
// True when the host file (after links) is a file with the read-only attribute.
bool IsReadOnlyOnHost(const std::string& host);

// The host path with every link resolved (realpath); "" when it cannot be resolved.
std::string RealPath(const std::string& path);
// The host path of this process's own program file; "" when it cannot be told.
std::string OwnExecutable();

// Case-insensitive lookup of one name in a host directory; "" when nothing matches.
std::string FindNameInDirectory(const std::string& directory, const std::string& name);

}  // namespace posix
}  // namespace plat
