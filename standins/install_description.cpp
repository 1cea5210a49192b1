/*
 * Parses the line-based install description and reads it from a file. ParseInstallDescription
 * resets the output, then goes line by line: keywords set the title, the library cabinet and name,
 * and the installer steps, and each file line joins the latest cabinet under the current section.
 * It stops at the first line it cannot take, reporting that line's number. ReadInstallDescription
 * loads the file through plat::Files and hands the text on.
 */
#include "standins/install_description.h"

#include <sstream>

#include "platform/files.h"

namespace {

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The line after its first n words, as written.
std::string AfterWords(const std::string& line, std::size_t n) {
  // Each pass skips the blanks, then one word; running out first gives "". For example, "step copy
  // a b" with n 2 ends at 9, and the text returned is "a b".
  std::size_t at = 0;
  for (std::size_t i = 0; i < n; ++i) {
    at = line.find_first_not_of(" \t", at);
    at = line.find_first_of(" \t", at);
    if (at == std::string::npos) return "";
  }
  at = line.find_first_not_of(" \t", at);
  return at == std::string::npos ? "" : line.substr(at);
}

}  // namespace

bool ParseInstallDescription(const std::string& text, InstallDescription* out, std::string* fault) {
  *out = InstallDescription();
  std::istringstream in(text);
  std::string line;
  std::string section;  // "" for the installation directory itself, else "BIN\"
  // Files under a "samples" line are not listed; a "cabinet" line makes them listed again.
  bool listed = true;
  int number = 0;
  auto fail = [&](const std::string& why) {
    if (fault != nullptr) *fault = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::vector<std::string> words = Words(line);
    // Skipped lines still count toward the number a fault reports.
    if (words.empty() || words[0][0] == '#') continue;
    const std::string& keyword = words[0];
    if (keyword == "title") {
      out->title = AfterWords(line, 1);
    } else if (keyword == "library" && words.size() == 3) {
      out->libraryCabinet = words[1];
      out->libraryName = words[2];
    } else if (keyword == "step" && words.size() >= 2) {
      // A step keeps its name, its remaining words, and the rest of the line as written.
      out->steps.push_back({words[1], {words.begin() + 2, words.end()}, AfterWords(line, 2)});
    } else if (keyword == "cabinet" && words.size() == 2) {
      out->cabinets.push_back(words[1]);
      section.clear();
      listed = true;
    } else if ((keyword == "section" || keyword == "samples") && words.size() == 2) {
      // For example, "\BIN" becomes "BIN\" and "\" becomes "", the directory itself.
      if (words[1][0] != '\\') return fail("a section begins with a backslash");
      section = words[1].substr(1);
      if (!section.empty() && section.back() != '\\') section += '\\';
      listed = keyword == "section";
    } else if (words.size() <= 2 && (words.size() == 1 || words[1] == "built")) {
      if (out->cabinets.empty()) return fail("a file before the first cabinet");
      InstallFile file;
      file.cabinet = out->cabinets.back();
      file.path = section + keyword;
      file.built = words.size() == 2;
      file.listed = listed;
      out->files.push_back(file);
    } else {
      return fail("not understood: " + line);
    }
  }
  if (out->libraryCabinet.empty()) return fail("no library line");
  if (out->steps.empty()) return fail("no steps");
  return true;
}

bool ReadInstallDescription(const char* path, InstallDescription* out, std::string* fault) {
  const plat::FileCalls& io = plat::Files();
  int error = 0;
  const int fd = io.open(path, plat::OpenMode::kReadBinary, &error);
  if (fd < 0) {
    if (fault != nullptr) *fault = std::string("cannot read ") + path;
    return false;
  }
  std::string text;
  char buffer[4096];
  // A read error ends the loop as end of file does.
  for (int n; (n = io.read(fd, buffer, sizeof buffer, &error)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(n));
    if (text.size() > (1u << 20)) break;  // a description is a few kilobytes
  }
  io.close(fd);
  return ParseInstallDescription(text, out, fault);
}
