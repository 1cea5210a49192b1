/*
 * Sets up and checks an upgrade scenario on Windows paths. BuildOldMachine writes the old
 * version's files under kOldInstallDir, three old INI files in the Windows directory and one file
 * outside the installation. BuildUpgradeMedium builds the medium from the install description in
 * the bin directory, packing the new version's files into cabinets. After an installer has run,
 * CheckUpgradedMachine compares the install directory, the outside file and the INI files with the
 * tables here, giving one message per difference. SummarizeUpgrade and DescribeMachine report the
 * state for reading or comparing. All generated contents come from SampleBytes, so a check can
 * rebuild the bytes a file should hold from its version label and path.
 */
#include "testbed/scenario.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

#include "common/file_utils.h"
#include "installer/cabinet.h"
#include "installer/install_description.h"
#include "platform/ascii.h"
#include "platform/directory.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "setupext/builtin_manifests.h"
#include "setupext/manifest_walk.h"
#include "support/paths.h"
#include "support/whole_file.h"
#include "testbed/sample_medium.h"

// The old installation's root, and a file outside any installation that the check requires byte
// for byte unchanged.
const char kOldInstallDir[] = "C:\\QUORVEX32";
const char kOutsideFile[] = "C:\\PLANT\\LINE1.TXT";

namespace {

// Also the key OldFiles looks up among the built-in manifests.
const char kOldMainExecutable[] = "QVP3x.EXE";
const char kDescriptionName[] = "quorvex4.ins";
// After the upgrade each project's PROJECTS\\NAME.PRJ must be marked "1" in [PROJECTS], and its
// files with the companion extensions must be gone.
const char* const kSampleProjects[] = {"CONVEYOR", "MIXER", "PUMPCTRL", "TRAFFIC", "ELEVATOR", "BOTTLING"};
const char* const kCompanionExtensions[] = {".ESX", ".LCX", ".SCX"};
// The user's own files: a project, and notes no manifest names; and an old copy of a sample
// with a companion file.
const char* const kUsersFiles[] = {"PROJECTS\\MYLINE.PRJ", "PROJECTS\\MYLINE.ESX", "MYNOTES.TXT"};
// Not the user's files, so after the upgrade they must be gone unless the new version lists them.
const char* const kOldProjectFiles[] = {"PROJECTS\\CONVEYOR.PRJ", "PROJECTS\\CONVEYOR.SCX"};

// The old INI files of the Windows directory. The version-4 file was left by an earlier
// installer ("Vovaviv"), so it is no full source of settings.
const char kOldQv400[] =
    "[Install]\r\nInstalledBy=Vovaviv\r\n"
    "[APPLETS]\r\nQuorvex32 Programming 3=33024,QVP3x.EXE\r\n"
    "[Comm Server]\r\nPort=COM1\r\n";
const char kOldQv300[] =
    "[PATHS]\r\nPROJECT PATH=C:\\QUORVEX32\\PROJECTS\r\nLIBRARY PATH=C:\\QUORVEX32\\LIB\r\n"
    "[Recent File List]\r\nFile1=C:\\QUORVEX32\\PROJECTS\\MYLINE.PRJ\r\n"
    "[PROJECTS]\r\nC:\\QUORVEX32\\PROJECTS\\MYLINE.PRJ=1\r\n"
    "[APPLETS]\r\nQuorvex32 Programming 3=33024,QVP3x.EXE\r\n"
    "[Comm Server]\r\nPort=COM2\r\nBaud=19200\r\n"
    "[lnkport.dll]\r\nTimeout=500\r\n"
    "[Fonts]\r\nEditor=Courier New,10\r\n"
    "[PROGRAM COLORS]\r\nBackground=255,255,255\r\nRungs=0,0,128\r\n"
    "[QVDDE]\r\nTopic=PLANT\r\n";
const char kOldQv200[] =
    "[lnknet.dll]\r\nNode=12\r\n"
    "[Fonts]\r\nEditor=Fixedsys,9\r\n"
    "[Data Sets]\r\nDefault=LINE1\r\n";
// One old INI file: its name in the Windows directory and the exact text BuildOldMachine writes.
struct OldIni {
  const char* name;
  const char* text;
};
// Newest first, as the settings are looked for.
const OldIni kOldInis[] = {{"QV400.INI", kOldQv400}, {"QV300.INI", kOldQv300}, {"QV200.INI", kOldQv200}};

// What the new INI file must hold afterwards: a null value, that the key is absent.
struct ExpectedValue {
  const char* section;
  const char* key;
  const char* value;
};
// Each row is read back from QV400.INI with "\x01" as the default, so a null value passes only
// when the key is absent.
const ExpectedValue kExpectedQv400[] = {
    {"Install", "InstalledBy", "Vovaviv"},
    {"APPLETS", "Quorvex32 Programming 3", nullptr},
    {"APPLETS", "Quorvex32 Programming 4", "33025,QVP4x.EXE"},
    {"Comm Server", "Port", "COM1"},       // version 4 first, whatever its InstalledBy
    {"Comm Server", "Baud", nullptr},      // one section comes from one file only
    {"lnkport.dll", "Timeout", "500"},     // version 3
    {"lnknet.dll", "Node", "12"},          // version 2, the newest that has it
    {"Fonts", "Editor", "Courier New,10"}, // version 3 before version 2
    {"PROGRAM COLORS", "Rungs", "0,0,128"},
    {"Data Sets", "Default", "LINE1"},
    {"QVData", "Topic", "PLANT"},          // the old name, QVDDE
    {"PATHS", "PROJECT PATH", nullptr},    // only a full version-4 source carries these
    {"Recent File List", "File1", nullptr},
    {"PROJECTS", "C:\\QUORVEX32\\PROJECTS\\MYLINE.PRJ", nullptr},
};

// Case-insensitive, so "projects\\myline.prj" counts as the user's project.
bool IsUsersFile(const std::string& file) {
  for (const char* name : kUsersFiles) {
    if (plat::EqualIgnoringCase(file.c_str(), name)) return true;
  }
  return false;
}

// Adds a backslash unless dir is empty or already ends in one: ("C:\\A", "B") gives "C:\\A\\B",
// and ("", "B") gives "B".
std::string Join(const std::string& dir, const std::string& name) {
  return dir.empty() || dir.back() == '\\' ? dir + name : dir + "\\" + name;
}

// Recognisable bytes for a file of a version, a few hundred to a few thousand of them.
std::string SampleBytes(const std::string& version, const std::string& path) {
  // The size is 200 plus the path's Crc32 value modulo 4000, so 200 to 4199 bytes. The same
  // version and path always give the same bytes, which is how the checks know what a file must
  // hold without storing it.
  const std::string line = version + ": " + path + "\r\n";
  std::string bytes;
  const std::size_t size = 200 + (Crc32(0, path.data(), path.size()) % 4000);
  while (bytes.size() < size) bytes += line;
  bytes.resize(size);
  return bytes;
}

bool WriteFileMakingDirectories(const std::string& path, const std::string& bytes) {
  const std::string dir = support::DirectoryOf(path);
  // DirectoryOf keeps the trailing separator, which is dropped before MakeDirectories; a bare name
  // needs no directory.
  return (dir.empty() || MakeDirectories(dir.substr(0, dir.size() - 1))) && support::WriteWholeFile(path, bytes);
}

// The old version's files, relative to its directory: its built-in manifest, its main
// program, the knowledge-base indexes and the projects.
std::vector<std::string> OldFiles() {
  // In the manifest's strings, an entry starting with a backslash sets the directory for the names
  // after it, so "\\LIB" then "A.DLL" gives "LIB\\A.DLL"; an empty entry ends the walk.
  std::vector<std::string> files;
  const BuiltInManifest* manifest = FindBuiltInManifest(kOldMainExecutable);
  std::string section;
  for (const std::string& entry : ManifestStrings(reinterpret_cast<const unsigned char*>(manifest->bytes), manifest->size)) {
    if (entry.empty()) break;
    if (entry[0] == '\\') {
      section = entry.substr(1) + "\\";
    } else {
      files.push_back(section + entry);
    }
  }
  // Then the files the manifest does not name: the main program under BIN, the knowledge-base
  // files, the old sample project and the user's files.
  files.push_back(std::string("BIN\\") + kOldMainExecutable);
  for (const char* name : kKnowledgeBaseFiles) files.push_back(std::string("KNOWBASE\\") + name);
  for (const char* name : kOldProjectFiles) files.push_back(name);
  for (const char* name : kUsersFiles) files.push_back(name);
  return files;
}

// Stores the reason when there is somewhere to put it, and returns false for one-line failure
// returns.
bool Fail(std::string* fault, const std::string& why) {
  if (fault != nullptr) *fault = why;
  return false;
}

// A tiny INI reader for the texts above: section -> key -> value, in order of appearance.
using IniText = std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>;
// Strips a trailing carriage return; a bracketed line opens a section, and a line with '=' splits
// at its first '='. Key lines before any section and lines without '=' are dropped.
IniText ParseIni(const std::string& text) {
  IniText ini;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > 1 && line[0] == '[' && line.back() == ']') {
      ini.push_back({line.substr(1, line.size() - 2), {}});
    } else if (!ini.empty() && line.find('=') != std::string::npos) {
      ini.back().second.push_back({line.substr(0, line.find('=')), line.substr(line.find('=') + 1)});
    }
  }
  return ini;
}

// The profile functions' zero-separated lists.
std::vector<std::string> ProfileList(const char* section, const char* file) {
  // A null key asks for the list of names: keys of section, or section names when section is null.
  // Each name ends in a zero, and the walk stops at n or at an empty name.
  std::vector<char> buffer(32768);
  const unsigned long n = plat::GetProfileValue(section, nullptr, "", buffer.data(), static_cast<unsigned long>(buffer.size()), file);
  std::vector<std::string> names;
  for (unsigned long at = 0; at < n && buffer[at] != '\0'; at += static_cast<unsigned long>(std::strlen(&buffer[at])) + 1) {
    names.push_back(&buffer[at]);
  }
  return names;
}

// Callers that must tell an absent key from an empty value pass "\x01" as missing; values are read
// into 1024 characters.
std::string ProfileValue(const char* section, const char* key, const char* file, const char* missing = "") {
  char value[1024];
  plat::GetProfileValue(section, key, missing, value, sizeof value, file);
  return value;
}

// Every file below dir (a Windows path), relative to it, in listing order, directories first.
void ListTree(const std::string& dir, const std::string& prefix, std::vector<std::string>* out) {
  // Lists the files of this directory first, then recurses into each subdirectory with its name
  // added to the prefix, giving relative paths such as "PROJECTS\\MYLINE.PRJ".
  plat::DirectoryListing listing(Join(dir, "*.*").c_str());
  plat::DirectoryEntry entry;
  std::vector<std::string> subdirs;
  while (listing.Next(&entry)) {
    const std::string name = entry.name;
    if (name == "." || name == "..") continue;
    if (entry.directory) {
      subdirs.push_back(name);
    } else {
      out->push_back(prefix + name);
    }
  }
  for (const std::string& sub : subdirs) ListTree(Join(dir, sub), prefix + sub + "\\", out);
}

std::string Hex(std::uint32_t value) {
  char text[9];
  // Eight lowercase hexadecimal digits, zero-padded, plus the terminating zero.
  std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(value));
  return text;
}

}  // namespace

bool BuildOldMachine(std::string* fault) {
  char windows[plat::kPathSize];
  if (!plat::WindowsDirectory(windows, sizeof windows)) return Fail(fault, "no Windows directory");
  // A sample machine is made on a machine without the package: what is there is never replaced.
  std::vector<std::string> taken = {kOldInstallDir, "C:\\QUORVEX4", kOutsideFile};
  // All the target paths, the INI files included, are checked before anything is written, so a
  // refusal writes nothing.
  for (const OldIni& ini : kOldInis) taken.push_back(Join(windows, ini.name));
  for (const std::string& path : taken) {
    if (plat::PathExists(path.c_str())) return Fail(fault, path + " is there already: the scenario needs a machine without it");
  }
  // Every old file gets the version-3 label, which the check later expects for kept and user's
  // files.
  for (const std::string& file : OldFiles()) {
    const std::string path = Join(kOldInstallDir, file);
    if (!WriteFileMakingDirectories(path, SampleBytes("Quorvex32 Programming 3", file))) {
      return Fail(fault, "cannot write " + path);
    }
  }
  for (const OldIni& ini : kOldInis) {
    if (!WriteFileMakingDirectories(Join(windows, ini.name), ini.text)) return Fail(fault, std::string("cannot write ") + ini.name);
  }
  if (!WriteFileMakingDirectories(kOutsideFile, SampleBytes("The user's own data", kOutsideFile))) {
    return Fail(fault, std::string("cannot write ") + kOutsideFile);
  }
  return true;
}

bool BuildUpgradeMedium(const char* directory, const char* binDir, const char* engineName, std::string* fault) {
  const std::string bin = binDir;
  InstallDescription description;
  std::string why;
  // The description from the bin directory names the library, the cabinets and the new version's
  // files, and drives everything below.
  if (!ReadInstallDescription(Join(bin, kDescriptionName).c_str(), &description, &why)) return Fail(fault, why);
  // The launcher's file set, with the real installer engine as SETUP.EXE.
  const char* reason = "";
  // Mask 0 makes no sample cabinets. The three copies below go to names the sample medium has
  // already written, so each succeeds only where CopyOneFile replaces an existing target.
  if (!BuildSampleMedium(directory, binDir, 0, &reason)) return Fail(fault, reason);
  const std::string medium = directory;
  if (CopyOneFile(Join(bin, engineName).c_str(), Join(medium, "SETUP.EXE").c_str()) != 0) {
    return Fail(fault, "cannot copy the engine " + Join(bin, engineName));
  }
  if (CopyOneFile(Join(bin, "QvpMakeDisk.bat").c_str(), Join(medium, "MakeDisk.bat").c_str()) != 0) {
    return Fail(fault, "cannot copy the disk-making batch file");
  }
  if (CopyOneFile(Join(bin, kDescriptionName).c_str(), Join(medium, "SETUP.INS").c_str()) != 0) {
    return Fail(fault, "cannot copy the description");
  }
  // The library module is taken from bin with the platform's module suffix and packed under its
  // name plus ".DLL".
  const std::string library = Join(bin, description.libraryName + support::kModuleSuffix);
  if (!WriteCabinet(Join(medium, description.libraryCabinet).c_str(), {{description.libraryName + ".DLL", library}}, &why)) {
    return Fail(fault, why);
  }
  // The new version's files: made in a scratch directory beside the medium, then packed.
  const std::string scratch = medium + ".FILES";
  // The scratch directory must not exist beforehand, so the cleanup below removes only what this
  // call made.
  if (plat::PathExists(scratch.c_str())) return Fail(fault, scratch + " is there already");
  for (const std::string& cabinet : description.cabinets) {
    std::vector<CabinetSource> sources;
    for (const InstallFile& file : description.files) {
      // Files not packed go in no cabinet; the check expects them to keep the earlier version's
      // bytes.
      if (file.cabinet != cabinet || !file.packed) continue;
      std::string source;
      // Built files come from bin\\payload by base name; the others are generated with the
      // version-4 label, the same label the check rebuilds.
      if (file.built) {
        source = Join(Join(bin, "payload"), support::BaseName(file.path));
      } else {
        source = Join(scratch, file.path);
        if (!WriteFileMakingDirectories(source, SampleBytes("Quorvex32-Programming 4", file.path))) {
          return Fail(fault, "cannot write " + source);
        }
      }
      sources.push_back({file.path, source});
    }
    if (!WriteCabinet(Join(medium, cabinet).c_str(), sources, &why)) return Fail(fault, why);
  }
  // The scratch files go again, and their directories, deepest first.
  std::set<std::string> dirs = {scratch};
  for (const InstallFile& file : description.files) {
    if (file.built || !file.packed) continue;
    plat::DeleteFileAt(Join(scratch, file.path).c_str());
    for (std::size_t cut = file.path.find('\\'); cut != std::string::npos; cut = file.path.find('\\', cut + 1)) {
      dirs.insert(Join(scratch, file.path.substr(0, cut)));
    }
  }
  std::vector<std::string> deepestFirst(dirs.begin(), dirs.end());
  // Longest first, so a child always comes before its parent, whose path is shorter; the removal
  // results are not checked.
  std::sort(deepestFirst.begin(), deepestFirst.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  for (const std::string& dir : deepestFirst) plat::RemoveDirectoryAt(dir.c_str());
  return true;
}

std::vector<std::string> CheckUpgradedMachine(const char* installDir, const char* binDir) {
  std::vector<std::string> faults;
  InstallDescription description;
  std::string why;
  // An unreadable description gives a single fault, its reason.
  if (!ReadInstallDescription(Join(binDir, kDescriptionName).c_str(), &description, &why)) return {why};
  const std::string dir = installDir;

  // Folded names make every set lookup below ignore case.
  std::set<std::string> sampleCompanions;
  for (const char* project : kSampleProjects) {
    for (const char* extension : kCompanionExtensions) sampleCompanions.insert(plat::FoldedName(std::string("PROJECTS\\") + project + extension));
  }
  // The new version's files hold the bytes the cabinets carried; the samples' companions are gone.
  std::set<std::string> newFiles;
  // Each listed file is recorded in newFiles. A sample's companion must be absent; any other
  // listed file must be present with the expected bytes.
  for (const InstallFile& file : description.files) {
    newFiles.insert(plat::FoldedName(file.path));
    const std::string path = Join(dir, file.path);
    const auto bytes = support::ReadWholeFile(path);
    const bool present = bytes.has_value();
    if (sampleCompanions.count(plat::FoldedName(file.path)) != 0) {
      if (present) faults.push_back(path + ": a sample's companion file, yet not deleted");
      continue;
    }
    std::string expected;
    if (!file.packed) {
      // Not installed again: the earlier version's file, kept because the new version lists it.
      expected = SampleBytes("Quorvex32 Programming 3", file.path);
    } else if (file.built) {
      // A payload file that cannot be read makes the expected contents empty.
      expected = support::ReadWholeFile(Join(Join(binDir, "payload"), support::BaseName(file.path))).value_or("");
    } else {
      expected = SampleBytes("Quorvex32-Programming 4", file.path);
    }
    if (!present) {
      faults.push_back(path + (file.packed ? ": installed, yet missing" : ": the new version needs it, yet it was deleted"));
    } else if (*bytes != expected) {
      faults.push_back(path + (file.packed ? ": not the bytes the cabinet carried" : ": not the earlier version's file"));
    }
  }
  // The old files: those the new version has are its own now; the user's project stays as it
  // was; every other one was retired.
  for (const std::string& file : OldFiles()) {
    // Files the new version lists were judged above.
    if (newFiles.count(plat::FoldedName(file)) != 0) continue;
    const std::string path = Join(dir, file);
    const auto bytes = support::ReadWholeFile(path);
    const bool present = bytes.has_value();
    const bool users = IsUsersFile(file);
    // A user's file must still be there with its original version-3 bytes; any other old file must
    // be gone.
    if (users && (!present || *bytes != SampleBytes("Quorvex32 Programming 3", file))) {
      faults.push_back(path + ": the user's own file, yet changed");
    } else if (!users && present) {
      faults.push_back(path + ": only the retired version needed it, yet it is still there");
    }
  }
  // And nothing else: no file left half-way (a NAME.QVPNEW), none put in the wrong place.
  std::vector<std::string> present;
  ListTree(dir, "", &present);
  for (const std::string& file : present) {
    // A file passes when it is listed and no sample's companion, or is the user's file; anything
    // else, such as a left-over temporary, is a fault.
    const bool expected = (newFiles.count(plat::FoldedName(file)) != 0 && sampleCompanions.count(plat::FoldedName(file)) == 0) || IsUsersFile(file);
    if (!expected) faults.push_back(Join(dir, file) + ": no rule puts it there");
  }
  const auto outside = support::ReadWholeFile(kOutsideFile);
  if (!outside || *outside != SampleBytes("The user's own data", kOutsideFile)) {
    faults.push_back(std::string(kOutsideFile) + ": outside the installation, yet changed");
  }
  for (const ExpectedValue& expected : kExpectedQv400) {
    // A missing key reads back as "\x01", which matches want only when the row's value is null.
    const std::string value = ProfileValue(expected.section, expected.key, "QV400.INI", "\x01");
    const std::string want = expected.value != nullptr ? expected.value : "\x01";
    if (value != want) {
      faults.push_back(std::string("QV400.INI [") + expected.section + "] " + expected.key + ": " +
                       (value == "\x01" ? "absent" : "\"" + value + "\"") + ", not " +
                       (expected.value != nullptr ? "\"" + want + "\"" : "absent"));
    }
  }
  // Every sample project marked, each by its own key.
  for (const char* project : kSampleProjects) {
    // The key is the full project path under installDir, for example
    // "C:\\QUORVEX32\\PROJECTS\\MIXER.PRJ".
    const std::string key = Join(Join(dir, "PROJECTS"), std::string(project) + ".PRJ");
    const std::string value = ProfileValue("PROJECTS", key.c_str(), "QV400.INI", "\x01");
    if (value != "1") {
      faults.push_back("QV400.INI [PROJECTS] " + key + ": " + (value == "\x01" ? "absent" : "\"" + value + "\"") +
                       ", not \"1\"");
    }
  }
  // The older INI files are sources only.
  for (const OldIni& ini : kOldInis) {
    // QV400.INI is the upgrade's target and was judged above; every key of the older files must
    // still read its original value.
    if (std::string(ini.name) == "QV400.INI") continue;
    for (const auto& [section, keys] : ParseIni(ini.text)) {
      for (const auto& [key, value] : keys) {
        if (ProfileValue(section.c_str(), key.c_str(), ini.name, "\x01") != value) {
          faults.push_back(std::string(ini.name) + " [" + section + "] " + key + ": changed");
        }
      }
    }
  }
  return faults;
}

std::string SummarizeUpgrade(const char* installDir) {
  std::ostringstream out;
  out << "The installation went to " << installDir << ".\n\n";
  out << "Settings in QV400.INI, section by section, and where each came from:\n";
  // For each section now in QV400.INI, its keys are gathered by folded name with their current
  // values.
  for (const std::string& section : ProfileList(nullptr, "QV400.INI")) {
    std::map<std::string, std::string> now;
    for (const std::string& key : ProfileList(section.c_str(), "QV400.INI")) now[plat::FoldedName(key)] = ProfileValue(section.c_str(), key.c_str(), "QV400.INI");
    std::string source = "written by Setup";
    // In kOldInis order, newest first, the first old section with the same name (QVData also
    // matches QVDDE) whose every key now holds the same value is named as the source. For
    // instance, [QVData] Topic=PLANT is reported as from QV300.INI [QVDDE], and a section with no
    // such match counts as written by Setup.
    for (const OldIni& ini : kOldInis) {
      for (const auto& [name, keys] : ParseIni(ini.text)) {
        const bool sameName = plat::FoldedName(name) == plat::FoldedName(section) || (plat::EqualIgnoringCase(section.c_str(), "QVData") && plat::EqualIgnoringCase(name.c_str(), "QVDDE"));
        bool all = sameName && !keys.empty();
        for (const auto& [key, value] : keys) all = all && now.count(plat::FoldedName(key)) != 0 && now[plat::FoldedName(key)] == value;
        if (all && source == "written by Setup") source = std::string("from ") + ini.name + (plat::FoldedName(name) != plat::FoldedName(section) ? " [" + name + "]" : "");
      }
    }
    out << "  [" << section << "] " << now.size() << (now.size() == 1 ? " key, " : " keys, ") << source << "\n";
  }
  out << "\n\"APPLETS\" now:\n";
  for (const std::string& key : ProfileList("APPLETS", "QV400.INI")) {
    out << "  " << key << "=" << ProfileValue("APPLETS", key.c_str(), "QV400.INI") << "\n";
  }
  std::vector<std::string> retired;
  std::vector<std::string> kept;
  // An old file counts as kept when it still exists and as retired otherwise, whatever its
  // contents.
  for (const std::string& file : OldFiles()) {
    (plat::PathExists(Join(installDir, file).c_str()) ? kept : retired).push_back(file);
  }
  auto list = [&out](const char* title, const std::vector<std::string>& files) {
    out << "\n" << title << " (" << files.size() << "):\n";
    std::string line;
    for (const std::string& file : files) {
      // Starts a new line before a name would take it past 90 characters; names on one line are
      // separated by two spaces.
      if (line.size() + file.size() > 90) {
        out << "  " << line << "\n";
        line.clear();
      }
      line += (line.empty() ? "" : "  ") + file;
    }
    if (!line.empty()) out << "  " << line << "\n";
  };
  list("Files of version 3 deleted (retired with it, or a sample project's companion file)", retired);
  list("Files of version 3 kept (the new version uses them, or they are the user's)", kept);
  return out.str();
}

std::string DescribeMachine(const char* installDir) {
  std::ostringstream out;
  // Besides the installation, C:\\PLANT is described, which holds the outside file.
  for (const std::string& root : {std::string(installDir), std::string("C:\\PLANT")}) {
    std::vector<std::string> files;
    ListTree(root, "", &files);
    // Sorted by folded name so two machines' descriptions line up regardless of listing order or
    // case.
    std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) { return plat::FoldedName(a) < plat::FoldedName(b); });
    for (const std::string& file : files) {
      const std::string bytes = support::ReadWholeFile(Join(root, file)).value_or("");
      // Each file gives its path, its length and its Crc32 in eight hexadecimal digits; an
      // unreadable file shows as length 0.
      out << Join(root, file) << " " << bytes.size() << " " << Hex(Crc32(0, bytes.data(), bytes.size())) << "\n";
    }
  }
  // Every key of each INI file, including QUORVX.INI, which this scenario neither writes nor
  // checks.
  for (const char* ini : {"QV400.INI", "QV300.INI", "QV200.INI", "QUORVX.INI"}) {
    for (const std::string& section : ProfileList(nullptr, ini)) {
      for (const std::string& key : ProfileList(section.c_str(), ini)) {
        out << ini << " [" << section << "] " << key << "=" << ProfileValue(section.c_str(), key.c_str(), ini) << "\n";
      }
    }
  }
  return out.str();
}
