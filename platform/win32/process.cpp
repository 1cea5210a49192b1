/*
 * Starts child processes and waits for them through Win32, passing their handles back as integers
 * in ProcessInfo. The caller owns both handles and gives each back through CloseThreadHandle and
 * CloseProcessHandle, which also zero the field; WaitForProcess and EndProcess use the process
 * handle, so they must come before its close.
 */
#include "platform/process.h"

#include <windows.h>

#include <cstring>
#include <vector>

namespace plat {

bool StartProcess(const char* commandLine, ProcessInfo* info) {
  // CreateProcessA may write into its command line, so it gets a copy of its own.
  std::vector<char> line(commandLine, commandLine + std::strlen(commandLine) + 1);
  STARTUPINFOA startup;
  std::memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process;
  std::memset(&process, 0, sizeof process);
  // No handles are inherited, and the child gets this process's environment and current directory;
  // on failure info is left untouched.
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return false;
  }
  info->process = reinterpret_cast<std::uintptr_t>(process.hProcess);
  info->thread = reinterpret_cast<std::uintptr_t>(process.hThread);
  info->id = process.dwProcessId;
  return true;
}

void CloseThreadHandle(ProcessInfo* info) {
  CloseHandle(reinterpret_cast<HANDLE>(info->thread));
  info->thread = 0;
}

unsigned long WaitForProcess(const ProcessInfo& info) {
  const HANDLE process = reinterpret_cast<HANDLE>(info.process);
  WaitForSingleObject(process, INFINITE);
  DWORD code = 0;
  // The wait has no time limit; 0xFFFFFFFF stands for an exit code that cannot be read.
  if (!GetExitCodeProcess(process, &code)) return 0xFFFFFFFFul;
  return code;
}

bool EndProcess(const ProcessInfo& info) {
  return info.process != 0 && TerminateProcess(reinterpret_cast<HANDLE>(info.process), 1) != 0;
}

void CloseProcessHandle(ProcessInfo* info) {
  CloseHandle(reinterpret_cast<HANDLE>(info->process));
  info->process = 0;
}

const char* OwnCommandLine() { return GetCommandLineA(); }

bool OwnProgramPath(char* buffer, unsigned size) {
  const DWORD n = GetModuleFileNameA(nullptr, buffer, size);
  // GetModuleFileNameA returns size when it cuts the path, so n equal to size means truncated.
  return n > 0 && n < size;
}

bool SetEnvironmentValue(const char* name, const char* value) {
  return SetEnvironmentVariableA(name, value) != 0;
}

}  // namespace plat
