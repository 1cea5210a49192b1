/*
 * Turns an installation description's text into an InstallDescription and refuses text that could
 * not be carried out. Each line is split into words. The keywords title, library, step, cabinet,
 * section and samples set fields or the current cabinet and section; any other line of one word,
 * or of a name followed by built or present, is a file under the last cabinet and section. After
 * the lines are read, StepsFault checks the order of the steps, and the description must also
 * unpack something. ExpectedCabinetNames then answers, from a parsed description, which names a
 * given cabinet must hold.
 */
#include "installer/install_description.h"

#include <cstdlib>
#include <map>
#include <sstream>

#include "installer/work_directory.h"
#include "platform/ascii.h"
#include "platform/wildcard.h"

namespace {

// Splits on runs of blanks, so a blank line gives no words at all and never an empty word.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The line after its first n words, as written.
std::string AfterWords(const std::string& line, std::size_t n) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // Each pass skips the blanks and then one word. For example, "step show-string 3 Hello there"
    // with n of 2 gives "3 Hello there"; a line of fewer than n words gives "".
    at = line.find_first_not_of(" \t", at);
    at = line.find_first_of(" \t", at);
    if (at == std::string::npos) return "";
  }
  at = line.find_first_not_of(" \t", at);
  return at == std::string::npos ? "" : line.substr(at);
}

bool IsNumber(const std::string& word) {
  // With at most nine digits, any accepted value is below 1,000,000,000, which fits in a 32-bit
  // int.
  if (word.empty() || word.size() > 9) return false;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Why the steps cannot be taken as written, or null.
const char* StepsFault(const std::vector<InstallStep>& steps, std::size_t* at) {
  // Each flag records whether check-cabinets, load-library or find-installation came earlier. On a
  // fault, *at is left at the offending step's index.
  bool checked = false, loaded = false, found = false;
  for (*at = 0; *at < steps.size(); ++*at) {
    const InstallStep& step = steps[*at];
    const std::string& what = step.what;
    const std::size_t n = step.arguments.size();
    if (what == "check-cabinets") {
      if (n != 0) return "check-cabinets takes nothing";
      checked = true;
    } else if (what == "load-library") {
      if (n != 0) return "load-library takes nothing";
      if (!checked) return "load-library before check-cabinets";
      loaded = true;
    } else if (what == "show-string" || what == "refuse-if-running" || what == "restore-info") {
      if (n != 1 || !IsNumber(step.arguments[0])) return "a step that takes one number";
      if (!loaded) return "a call before load-library";
      if (what == "restore-info" && !found) return "restore-info before find-installation";
    } else if (what == "find-installation") {
      if (n == 0) return "find-installation names no directory";
      if (!loaded) return "a call before load-library";
      found = true;
    } else if (what == "unpack") {
      if (n != 0) return "unpack takes nothing";
      if (!found) return "unpack before find-installation";
    } else if (what == "update-settings") {
      if (n != 0) return "update-settings takes nothing";
      if (!loaded) return "a call before load-library";
    } else {
      return "a step of no known kind";
    }
  }
  return nullptr;
}

}  // namespace

bool ParseInstallDescription(const std::string& text, InstallDescription* out, std::string* fault) {
  *out = InstallDescription();
  std::istringstream in(text);
  std::string line;
  std::string section;  // "" for the installation directory itself, else "BIN\"
  // A new cabinet resets this to true and the section to the installation directory; samples sets
  // it false until the next section.
  bool listed = true;
  int number = 0;
  auto fail = [&](const std::string& why) {
    if (fault != nullptr) *fault = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    ++number;
    // Drops a trailing carriage return so that text with CRLF line ends parses the same.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::vector<std::string> words = Words(line);
    // words[0] is never empty here, since Words gives no empty words.
    if (words.empty() || words[0][0] == '#') continue;
    const std::string& keyword = words[0];
    // A keyword with the wrong number of words is a mistake, never a file of that name.
    if (keyword == "library" && words.size() != 3) return fail("library takes a cabinet and a name");
    if (keyword == "step" && words.size() < 2) return fail("step takes what to do");
    if ((keyword == "cabinet" || keyword == "section" || keyword == "samples") && words.size() != 2) {
      return fail(keyword + " takes one name");
    }
    if (keyword == "title") {
      out->title = AfterWords(line, 1);
    } else if (keyword == "library") {
      out->libraryCabinet = words[1];
      out->libraryName = words[2];
    } else if (keyword == "step") {
      out->steps.push_back({words[1], {words.begin() + 2, words.end()}, AfterWords(line, 2)});
    } else if (keyword == "cabinet") {
      out->cabinets.push_back(words[1]);
      section.clear();
      listed = true;
    } else if (keyword == "section" || keyword == "samples") {
      // "\BIN" becomes "BIN\", "\BIN\" stays "BIN\", and "\" alone gives "", the directory itself.
      if (words[1][0] != '\\') return fail("a section begins with a backslash");
      section = words[1].substr(1);
      if (!section.empty() && section.back() != '\\') section += '\\';
      listed = keyword == "section";
    } else if (words.size() <= 2 && (words.size() == 1 || words[1] == "built" || words[1] == "present")) {
      if (out->cabinets.empty()) return fail("a file before the first cabinet");
      InstallFile file;
      file.cabinet = out->cabinets.back();
      file.path = section + keyword;
      // The engines' work directories are made there: a file of that name could not be put in place.
      const std::string first = file.path.substr(0, file.path.find('\\'));
      if (plat::MatchesFilePattern(kWorkDirectoryPattern, first.c_str())) {
        return fail(file.path + ": a name the installer keeps for its own work");
      }
      file.built = words.size() == 2 && words[1] == "built";
      // Only "present" leaves a file unpacked, and only "built" marks it built.
      file.packed = words.size() == 1 || words[1] == "built";
      // A present file is only one an earlier version left in place, so it must be in the
      // manifest, which files under samples are not.
      if (!file.packed && !listed) return fail("a file present but not in the manifest");
      file.listed = listed;
      out->files.push_back(file);
    } else {
      return fail("not understood: " + line);
    }
  }
  if (out->libraryCabinet.empty()) return fail("no library line");
  if (out->steps.empty()) return fail("no steps");

  std::size_t at = 0;
  if (const char* why = StepsFault(out->steps, &at)) {
    // The fault counts steps from 1, for example "step 3 (unpack): unpack before
    // find-installation".
    if (fault != nullptr) *fault = "step " + std::to_string(at + 1) + " (" + out->steps[at].what + "): " + why;
    return false;
  }
  // A description that installs nothing would end "Setup has finished." having done nothing.
  bool unpacks = false, packs = false;
  for (const InstallStep& step : out->steps) unpacks |= step.what == "unpack";
  for (const InstallFile& file : out->files) packs |= file.packed;
  // When both are missing, the missing unpack step is the one reported.
  if (!unpacks || !packs) return fail(unpacks ? "no file to install" : "no unpack step: it would install nothing");
  return true;
}

std::vector<std::string> ExpectedCabinetNames(const InstallDescription& description, const std::string& cabinet) {
  // Names are compared case-folded, so "DATA1.CAB" matches "data1.cab". The library's cabinet then
  // expects only the library name plus ".DLL", e.g. "InstQVP.DLL", even if files were listed under
  // it.
  if (plat::FoldedName(cabinet) == plat::FoldedName(description.libraryCabinet)) return {description.libraryName + ".DLL"};
  std::vector<std::string> names;
  for (const InstallFile& file : description.files) {
    // Present files are skipped because they are not in any cabinet; names keep the description's
    // order.
    if (file.packed && plat::FoldedName(file.cabinet) == plat::FoldedName(cabinet)) names.push_back(file.path);
  }
  return names;
}
