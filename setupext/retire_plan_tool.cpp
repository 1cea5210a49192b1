// RetirePlan: shows what the old-version clean-up would do in an installation directory, and
// which manifest an executable carries, without changing anything.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "setupext/builtin_manifests.h"
#include "setupext/image_reader.h"
#include "setupext/retirement.h"

namespace {

// Printed to standard error by main, which then exits with 2, for any command line that fits
// neither form.
const char kUsage[] =
    "Usage: RetirePlan INSTALLDIR             what the clean-up would do there (nothing is changed)\n"
    "       RetirePlan --manifest EXECUTABLE  the manifest the executable carries, or the built-in one\n";

// Where a program's manifest comes from, in words.
const char* SourceText(const CountedProgram& program, char* buffer, std::size_t size) {
  // kNone breaks out to the closing return, and so does any value outside the four cases, so every
  // program gets some text.
  switch (program.source) {
    case ManifestSource::kResource:
      return "its manifest resource";
    case ManifestSource::kBuiltIn:
      // The number is written into the caller's buffer, and the pointer into it is returned, so
      // the buffer must outlive its use; ShowPlan's 64 bytes hold the words and any int.
      std::snprintf(buffer, size, "built-in manifest %d", program.builtIn);
      return buffer;
    case ManifestSource::kNone:
      break;
    case ManifestSource::kUnreadable:
      return "cannot be read: what it needs is unknown";
  }
  return "no manifest: takes no part";
}

// Whether each file is there now: a plan names every unneeded file its manifests list.
void PrintList(const char* title, const std::vector<std::string>& paths) {
  // Presence is counted in a first pass so that the heading can carry the total, and each path is
  // checked again as it is printed.
  std::size_t present = 0;
  for (const std::string& path : paths) present += plat::PathExists(path.c_str()) ? 1 : 0;
  std::printf("%s (%zu, %zu of them present):\n", title, paths.size(), present);
  for (const std::string& path : paths) {
    // Paths go through Printable, so control bytes in a name taken from a manifest reach the
    // terminal as \xNN.
    std::printf("  %s%s\n", Printable(path).c_str(), plat::PathExists(path.c_str()) ? "" : "   (not present)");
  }
}

int ShowPlan(const char* installDir) {
  // A directory that is not there would give an empty plan that looks like nothing to do.
  if (!plat::IsDirectory(installDir)) {
    std::fprintf(stderr, "RetirePlan: %s %s\n", Printable(installDir).c_str(),
                 plat::PathExists(installDir) ? "is not a directory" : "does not exist");
    return 1;
  }
  const RetirementPlan plan = PlanRetirement(installDir);
  std::printf("Clean-up plan for %s (nothing has been changed)\n", Printable(installDir).c_str());
  if (!plan.binNotListed.empty()) std::printf("BIN is not listed: %s.\n", plan.binNotListed.c_str());
  std::printf("Programs in BIN (%zu):\n", plan.programs.size());
  for (const CountedProgram& program : plan.programs) {
    // Holds the built-in manifest text: "built-in manifest " plus an int and its zero take at most
    // 30 bytes.
    char text[64];
    // The name is padded to 14 columns so the sources line up; a longer name pushes its source to
    // the right.
    std::printf("  %-14s %s\n", Printable(program.name).c_str(), SourceText(program, text, sizeof text));
  }
  // One label per product line, in the order of kVersionTable's first index; the array size ties
  // the count to kProductLines.
  static const char* const kLineNames[kProductLines] = {"Standard line", "OEM line"};
  for (int line = 0; line < kProductLines; ++line) {
    const VersionCell& current = kVersionTable[line][kCurrentVersion];
    // A line whose current main program is not in BIN retires nothing, so none of its versions are
    // listed.
    if (!plan.lineTakesPart[line]) {
      std::printf("%s: %s not in BIN, nothing retired\n", kLineNames[line], current.mainExecutable);
      continue;
    }
    std::printf("%s: %s in BIN, retires %zu version(s)\n", kLineNames[line], current.mainExecutable,
                plan.retired[line].size());
    // Each index picks a version cell in this line's row of kVersionTable, shown by its main
    // program and applet key.
    for (int index : plan.retired[line]) {
      std::printf("  %s (%s)\n", kVersionTable[line][index].mainExecutable, kVersionTable[line][index].appletKey);
    }
  }
  std::printf("\"APPLETS\" changes (%zu):\n", plan.appletChanges.size());
  for (const AppletChange& change : plan.appletChanges) {
    // An empty value stands for a key to delete; any other value is a key to write.
    if (change.value.empty()) {
      std::printf("  delete \"%s\"\n", change.key.c_str());
    } else {
      std::printf("  write  \"%s\" = \"%s\"\n", change.key.c_str(), change.value.c_str());
    }
  }
  // A non-empty reason means the plan holds back the files the manifests count; only then is the
  // withheld list shown.
  if (!plan.deletionsWithheld.empty()) {
    std::printf("No file the manifests count is deleted (the knowledge-base files still are): %s.\n",
                plan.deletionsWithheld.c_str());
    PrintList("Unneeded by the manifests, but kept for that reason", plan.withheld);
  }
  PrintList("Files to delete", plan.deletions);
  PrintList("Unneeded but kept: a link, or reached through one", plan.keptBehindLinks);
  PrintList("Unneeded but kept: two names answer to it, or a directory on its way cannot be read",
            plan.keptUnreachable);
  PrintList("Unneeded but kept: a current main program, or another name of a needed file", plan.keptInUse);
  // Reaching kMostPassedOver means the walk may have stopped recording, so more entries than the
  // ones shown may have been passed over.
  std::printf("Manifest entries not counted, passed over (%zu%s):\n", plan.passedOver.size(),
              plan.passedOver.size() >= kMostPassedOver ? ", the first ones only" : "");
  for (const PassedOverEntry& entry : plan.passedOver) {
    std::printf("  \"%s\": %s\n", Printable(entry.entry).c_str(), entry.reason.c_str());
  }
  PrintList("Knowledge-base files deleted last", plan.knowledgeBase);
  return 0;
}

void PrintManifest(const unsigned char* bytes, std::size_t size) {
  for (const std::string& part : ManifestStrings(bytes, size)) {
    // Section entries start with a backslash and are printed flush left, with their file entries
    // indented below them; ManifestStrings returns no empty string, so part[0] exists.
    std::printf(part[0] == '\\' ? "%s\n" : "  %s\n", Printable(part).c_str());
  }
}

int ShowManifest(const char* exePath) {
  const std::string shownPath = Printable(exePath);
  // A missing path or a directory gets 1 before anything is read.
  if (!plat::PathExists(exePath) || plat::IsDirectory(exePath)) {
    std::fprintf(stderr, "RetirePlan: %s %s\n", shownPath.c_str(),
                 plat::PathExists(exePath) ? "is a directory, not a program" : "does not exist");
    return 1;
  }
  const ManifestRead read = ReadManifestAt(exePath);
  const std::vector<unsigned char>& resource = read.bytes;
  // Only a found read carries bytes; none and unreadable both leave them empty and fall through to
  // the built-in lookup.
  if (!resource.empty()) {
    std::printf("%s carries a manifest resource (%zu bytes):\n", shownPath.c_str(), resource.size());
    PrintManifest(resource.data(), resource.size());
    return 0;
  }
  // The name is what follows the last backslash, slash or colon: "C:\APP\BIN\X.EXE" gives "X.EXE",
  // and the built-in manifests are looked up by that name alone.
  const char* name = exePath;
  for (const char* c = exePath; *c != '\0'; ++c) {
    if (*c == '\\' || *c == '/' || *c == ':') name = c + 1;
  }
  const BuiltInManifest* manifest = FindBuiltInManifest(name);
  // An unreadable file with a built-in manifest still shows that manifest; only without one is the
  // unreadable case told apart from a readable file that carries none.
  if (manifest == nullptr && read.status == ManifestRead::kUnreadable) {
    std::printf("%s cannot be read, and %s has no built-in manifest: what it needs is unknown, and a clean-up"
                " withholds its deletions\n",
                shownPath.c_str(), Printable(name).c_str());
    return 0;
  }
  if (manifest == nullptr) {
    std::printf("%s carries no manifest resource, and %s has no built-in manifest: it takes no part in a clean-up\n",
                shownPath.c_str(), Printable(name).c_str());
    return 0;
  }
  std::printf("%s carries no manifest resource; %s falls back to built-in manifest %d, with its own path:\n",
              shownPath.c_str(), Printable(name).c_str(), manifest->number);
  PrintManifest(reinterpret_cast<const unsigned char*>(manifest->bytes), manifest->size);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // "--manifest" takes exactly one more argument; a lone argument starting with '-' is not taken
  // for a directory and gets the usage.
  if (argc == 3 && std::strcmp(argv[1], "--manifest") == 0) return ShowManifest(argv[2]);
  if (argc == 2 && argv[1][0] != '-') return ShowPlan(argv[1]);
  // Exits 2 for a wrong command line, 1 for an unusable path and 0 once something is printed.
  std::fputs(kUsage, stderr);
  return 2;
}
