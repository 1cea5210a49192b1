/*
 * Turns one installation description into generated texts: the manifest strings (as a list and as
 * resource-script source), the NSIS definitions with a QvpSteps macro, and the entries of a C++
 * array of install directories. ManifestResourceScript builds on ManifestListOf. NsisDefinitions
 * checks each text it pastes into NSIS with NsisSafe, and writes out only at the very end, so out
 * is untouched when it returns false. EnginePlaces reads the same find-installation steps that
 * NsisDefinitions turns into QvpTryDirectory lines, so both engines get the same directories.
 */
#include "installer/setup_script.h"

#include "platform/ascii.h"

namespace {

// A text NSIS takes as written between double quotes or backquotes, and that a console shows as
// it is: no variable, no quote of either kind, no control character (a line break among them).
bool NsisSafe(const std::string& text) {
  for (const char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    // Bytes are tested unsigned, so bytes 128 and above pass while 0 to 31 and 127 fail;
    // "C:\Program Files" passes, "a$b" fails.
    if (u < 32 || u == 127 || c == '$' || c == '`' || c == '"') return false;
  }
  return true;
}

// A manifest string as a string of a resource script: backslashes and quotes escaped.
std::string ResourceString(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  // Each entry carries an explicit \0 inside its quotes: the text \BIN becomes "\\BIN\0" with the
  // quotes.
  return out + "\\0\"";
}

}  // namespace

std::vector<std::string> ManifestListOf(const InstallDescription& description) {
  std::vector<std::string> strings;
  std::string current;  // the installation directory itself until a section says otherwise
  for (const InstallFile& file : description.files) {
    // Skipped files leave current unchanged, so they never start a section.
    if (!file.listed || file.built) continue;
    const std::size_t cut = file.path.find_last_of('\\');
    // A path without a backslash has the directory "", which matches the starting current, so no
    // section string comes before the first such files.
    const std::string dir = cut == std::string::npos ? "" : file.path.substr(0, cut);
    // Directories compare folded (ASCII letters only), and a section string is written only on a
    // change: A.EXE, BIN\X.DLL, bin\Y.DLL give A.EXE, \BIN, X.DLL, Y.DLL. A directory that comes
    // back after another gets a second section string.
    if (plat::FoldedName(dir) != plat::FoldedName(current)) {
      strings.push_back("\\" + dir);
      current = dir;
    }
    strings.push_back(cut == std::string::npos ? file.path : file.path.substr(cut + 1));
  }
  return strings;
}

std::string ManifestResourceScript(const InstallDescription& description) {
  std::string rc = "/* Made by the build from the installation's description. */\nLANGUAGE 0, 0\n100 7777\nBEGIN\n";
  for (const std::string& text : ManifestListOf(description)) rc += "  " + ResourceString(text) + ",\n";
  // After the entries' own trailing commas, the block ends with one more entry holding only a NUL.
  return rc + "  \"\\0\"\nEND\n";
}

bool NsisDefinitions(const InstallDescription& description, std::string* out, std::string* fault) {
  // The first failing text is reported and every caller returns at once, so fault names only that
  // one.
  auto unsafe = [&](const std::string& what, const std::string& text) {
    if (NsisSafe(text)) return false;
    if (fault != nullptr) *fault = what + " holds what NSIS would not take as written: " + text;
    return true;
  };
  // These names are checked before any step, as each is pasted between quotes in the output.
  if (unsafe("the title", description.title) || unsafe("the library", description.libraryName) ||
      unsafe("the library's cabinet", description.libraryCabinet)) {
    return false;
  }
  for (const std::string& cabinet : description.cabinets) {
    if (unsafe("a cabinet's name", cabinet)) return false;
  }
  const std::string quoted = "\"" + description.libraryCabinet + "\"";
  std::string steps;
  for (const InstallStep& step : description.steps) {
    for (const std::string& argument : step.arguments) {
      // Arguments are checked as their step is reached, so a bad one in a later step ends the call
      // after earlier steps were rendered; out is still not written.
      if (unsafe("the step " + step.what, argument)) return false;
    }
    if (step.what == "check-cabinets") {
      // The library's cabinet is checked first, then every listed cabinet in order.
      steps += "  !insertmacro QvpCheckCabinet " + quoted + "\n";
      for (const std::string& cabinet : description.cabinets) steps += "  !insertmacro QvpCheckCabinet \"" + cabinet + "\"\n";
    } else if (step.what == "load-library") {
      steps += "  !insertmacro QvpLoadLibrary " + quoted + "\n";
    } else if (step.what == "show-string") {
      // This argument, and those of refuse-if-running and restore-info, are pasted without added
      // quotes.
      steps += "  !insertmacro QvpShowString " + step.arguments.at(0) + "\n";
    } else if (step.what == "refuse-if-running") {
      steps += "  !insertmacro QvpRefuseIfRunning " + step.arguments.at(0) + "\n";
    } else if (step.what == "find-installation") {
      steps += "  !insertmacro QvpFindInstallation\n";
      for (const std::string& dir : step.arguments) steps += "  !insertmacro QvpTryDirectory \"" + dir + "\"\n";
      // Every argument becomes a QvpTryDirectory line in order, and the first one is also passed
      // to QvpInstallationFound.
      steps += "  !insertmacro QvpInstallationFound \"" + step.arguments.at(0) + "\"\n";
    } else if (step.what == "unpack") {
      std::string cabinets;
      for (const std::string& cabinet : description.cabinets) cabinets += " \"$EXEDIR\\" + cabinet + "\"";
      // All cabinets form one backquoted parameter of quoted $EXEDIR paths: A.CAB and B.CAB give `
      // "$EXEDIR\A.CAB" "$EXEDIR\B.CAB"`, which is why quotes and backquotes are refused in names.
      steps += "  !insertmacro QvpCheckTargets `" + cabinets + "`\n";
      for (const std::string& cabinet : description.cabinets) steps += "  !insertmacro QvpUnpack \"" + cabinet + "\"\n";
    } else if (step.what == "update-settings") {
      steps += "  !insertmacro QvpUpdateSettings\n";
    } else if (step.what == "restore-info") {
      steps += "  !insertmacro QvpRestoreInfo " + step.arguments.at(0) + "\n";
    } else {
      // A step of any other name fails the whole output.
      if (fault != nullptr) *fault = "a step of no known kind: " + step.what;
      return false;
    }
  }
  *out = "; Made by the build from the installation's description.\n"
         "!define QVP_TITLE \"" + description.title + "\"\n"
         "!define QVP_LIBRARY \"" + description.libraryName + "\"\n"
         "!macro QvpSteps\n" + steps + "!macroend\n";
  return true;
}

std::string EnginePlaces(const InstallDescription& description) {
  std::string places = "// Made by the build from the installation's description: where the Linux engine may install.\n";
  for (const InstallStep& step : description.steps) {
    if (step.what != "find-installation") continue;
    for (const std::string& dir : step.arguments) {
      places += "\"";
      // Backslashes and quotes are escaped, so C:\QVP becomes "C:\\QVP", followed by a comma;
      // every find-installation step adds its directories, in order.
      for (const char c : dir) places += c == '\\' || c == '"' ? std::string("\\") + c : std::string(1, c);
      places += "\",\n";
    }
  }
  return places;
}
