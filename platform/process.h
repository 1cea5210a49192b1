// Child processes: start from a command line, wait without a time limit.
#pragma once

#include <cstdint>

namespace plat {

struct ProcessInfo {
  std::uintptr_t process = 0;
  std::uintptr_t thread = 0;
  unsigned long id = 0;
};

// CreateProcessA with no application name: the first word of the command line is looked up as
// Windows looks up a bare program name (the program's own directory, the current directory, then
// PATH). The child inherits the environment and the current directory. False when it could not
// be started.
bool StartProcess(const char* commandLine, ProcessInfo* info);
void CloseThreadHandle(ProcessInfo* info);
// Waits without a time limit; returns the child's exit code.
unsigned long WaitForProcess(const ProcessInfo& info);
void CloseProcessHandle(ProcessInfo* info);
// Ends a process this one started, at once (TerminateProcess); for tests.
bool EndProcess(const ProcessInfo& info);

// The command line this process was started with, as the parent gave it.
const char* OwnCommandLine();
// Full path of this program's own file.
bool OwnProgramPath(char* buffer, unsigned size);

// Sets a variable of this process's environment, which children inherit; null value removes it.
bool SetEnvironmentValue(const char* name, const char* value);

}  // namespace plat
