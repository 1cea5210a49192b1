#include "setupext/post_install.h"

#include <cstdio>
#include <string>
#include <vector>

#include "common/file_utils.h"
#include "common/product_ini.h"
#include "platform/directory_tree.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "setupext/retirement.h"

const char* const kSampleProjects[kSampleProjectCount] = {"CONVEYOR", "MIXER", "PUMPCTRL", "TRAFFIC", "ELEVATOR",
                                                          "BOTTLING"};

namespace {

const char kMarkValue[] = "1";
const char* const kCompanionExtensions[] = {".ESX", ".LCX", ".SCX"};
// The mark's key and the project directory are kept to what the package's other readers hold.
constexpr std::size_t kMarkBufferSize = 152;

}  // namespace

bool RegisterSampleProjects(const char* installDir) {
  char projects[kMarkBufferSize];
  if (!JoinPath(projects, sizeof projects, installDir, "PROJECTS\\")) return false;
  // Each project's mark, then its companion files, as one project after the other would have
  // it; but the marks reach the product INI file first, in one rewrite (written one by one, a
  // process killed meanwhile could leave the file cut: Windows rewrites it whole for each key),
  // and no companion goes unless its project's mark is there.
  std::vector<const char*> marked;
  bool complete = true;
  {
    plat::ProfileWriteBatch batch(kCurrentIni);
    for (const char* project : kSampleProjects) {
      char key[kMarkBufferSize];
      // A key cut short would mark another file: such a project is left alone.
      const int length = std::snprintf(key, sizeof key, "%s%s.PRJ", projects, project);
      if (length < 0 || length >= static_cast<int>(sizeof key)) continue;
      if (plat::WriteProfileValue(kProjectsSection, key, kMarkValue, kCurrentIni)) {
        marked.push_back(project);
      } else {
        complete = false;
      }
    }
    if (!batch.End()) return false;
  }
  // The companion files are reached through the installation's own PROJECTS, never through a
  // link: one that is a link leads out of the installation, and its files are marked, not deleted.
  plat::DirectoryTree tree(InstallationBase(installDir));
  for (const char* project : marked) {
    for (const char* extension : kCompanionExtensions) {
      const std::string companion = std::string("PROJECTS\\") + project + extension;
      // One that was never there, or that a link leads to, is no change left undone.
      if (!tree.Delete(companion) && tree.Find(companion).reach == plat::DirectoryTree::Reach::kFound &&
          plat::PathExists((std::string(projects) + project + extension).c_str())) {
        complete = false;
      }
    }
  }
  return complete;
}

bool RestoreInstallation(const char*, const char* installDir, int registerSamples) {
  if (installDir == nullptr || installDir[0] == '\0') return true;
  const bool marked = registerSamples == 0 || RegisterSampleProjects(installDir);
  return RetireOldVersions(installDir) && marked;
}
