// The private-profile functions against the behaviour recorded from the Windows API (as Wine
// implements it): every recorded case is replayed, call by call, on the file named as it was
// named then, and the results, the buffer bytes and the file afterwards must be the same. The
// vectors file is tests/data/profile-cases.json unless --profile-cases=PATH names another.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/directory.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "support/paths.h"
#include "tests/unit/json.h"
#include "tests/unit/test_support.h"

using namespace testing_support;

namespace {

// Replays recorded profile cases from a JSON file. For each case it places the initial file, and a
// twin under the current directory when the two differ, runs each get or write call with the file
// argument as recorded, checks return values, buffer bytes, overflow and error codes, then
// compares the files left behind. The roots below are where recorded paths are rebuilt;
// kCurrentDir is the current directory during a replay. A last test checks that repeated writes
// leave only the target file in its directory.
const char kTestDir[] = "C:\\inivec\\";
const char kWindowsDir[] = "C:\\windows\\";
const char kCurrentDir[] = "C:\\inivec\\cwd\\";

// Turns every forward slash in a recorded path into a backslash.
std::string Backslashed(std::string s) {
  for (char& c : s) {
    if (c == '/') c = '\\';
  }
  return s;
}

// Where a case's files lie: the file as the call names it, and its twin under the current
// directory for the cases about name resolution.
struct Places {
  std::string file;
  std::string twin;
};

// Rebuilds a case's paths: where picks the root, and a dot_relative arg loses its first two
// characters before being joined. For example kind dot_relative, arg .\x.ini and where windows_dir
// give file C:\windows\x.ini and twin C:\inivec\cwd\x.ini. When where names neither test_dir nor
// windows_dir, twin equals file and is placed only once.
Places PlacesOf(const Json& file) {
  const std::string kind = file["kind"].text;
  const std::string arg = file["arg"].text;
  std::string relative = arg;
  if (kind == "dot_relative") relative = arg.substr(2);
  const std::string where = file["where"].text;
  Places places;
  if (where == "test_dir") {
    places.file = Backslashed(arg);
  } else if (where == "windows_dir") {
    places.file = kWindowsDir + relative;
  } else {
    places.file = kCurrentDir + relative;
  }
  places.twin = kCurrentDir + relative;
  return places;
}

// Clears read-only and deletes first, so a file left read-only by an earlier case can be replaced;
// null contents leave the path absent.
void PlaceFile(const std::string& path, const Json& contents) {
  plat::SetReadOnly(path.c_str(), false);
  plat::DeleteFileAt(path.c_str());
  if (!contents.IsNull()) {
    ASSERT_TRUE(WriteFile(path, contents.text)) << path;
  }
}

// Null contents mean the file must not exist afterwards; otherwise its bytes must match exactly.
void ExpectFile(const std::string& path, const Json& contents) {
  const auto actual = ReadFile(path);
  if (contents.IsNull()) {
    EXPECT_FALSE(actual.has_value()) << path << " should not exist";
  } else {
    ASSERT_TRUE(actual.has_value()) << path << " is missing";
    EXPECT_EQ(contents.text, *actual) << path;
  }
}

// A JSON null becomes a null pointer, so the profile functions receive null arguments where the
// recording had them.
const char* TextOrNull(const Json& value) { return value.IsNull() ? nullptr : value.text.c_str(); }

void RunCall(const Json& call, const std::string& fileArg) {
  const Json& expected = call["result"];
  const unsigned long expectedRet = static_cast<unsigned long>(expected["ret"].number);
  const unsigned long expectedError = static_cast<unsigned long>(expected["last_error"].number);
  // Cleared first, so the error read after the call can only come from that call.
  plat::ClearLastError();
  if (call["function"].text == "get") {
    const unsigned long size = static_cast<unsigned long>(call["size"].number);
    const size_t guard = 8;
    // size bytes for the call plus 8 guard bytes, all 0xCC, so any byte written past size shows as
    // overflow.
    std::vector<char> buffer(size + guard, static_cast<char>(0xCC));
    const unsigned long ret = plat::GetProfileValue(TextOrNull(call["section"]), TextOrNull(call["key"]),
                                                    TextOrNull(call["default"]), buffer.data(), size,
                                                    fileArg.c_str());
    const unsigned long error = plat::LastError();
    EXPECT_EQ(expectedRet, ret);
    size_t last = buffer.size();
    while (last > 0 && buffer[last - 1] == static_cast<char>(0xCC)) --last;
    // Trailing 0xCC bytes are trimmed and the rest is cut at size: if a call writes 4 bytes into a
    // 10-byte buffer, last is 4 and those 4 bytes are compared; if it writes into the guard, only
    // the first size bytes are compared and overflow is reported below.
    EXPECT_EQ(expected["buf"].text, std::string(buffer.data(), last < size ? last : size));
    bool overflow = false;
    for (size_t i = size; i < buffer.size(); ++i) overflow = overflow || buffer[i] != static_cast<char>(0xCC);
    EXPECT_EQ(expected["overflow"].boolean, overflow);
    // For gets, only errors 2 and 87 are compared; any other recorded error is not checked.
    if (expectedError == 2 || expectedError == 87) {
      EXPECT_EQ(expectedError, error);
    }
  } else {
    const bool ret = plat::WriteProfileValue(TextOrNull(call["section"]), TextOrNull(call["key"]),
                                             TextOrNull(call["value"]), fileArg.c_str());
    const unsigned long error = plat::LastError();
    EXPECT_EQ(expectedRet != 0, ret);
    // A write's error is compared only when the recording shows it failing.
    if (expectedRet == 0) {
      EXPECT_EQ(expectedError, error);
    }
  }
}

void ReplayCases(const std::string& path) {
  const auto text = ReadFile(path);
  ASSERT_TRUE(text.has_value()) << "cannot read the vectors at " << path;
  Json vectors;
  size_t where = 0;
  // On a parse failure, where holds the offset the parser stopped at.
  ASSERT_TRUE(ParseJson(*text, &vectors, &where)) << "not JSON at offset " << where;
  const Json& cases = vectors["cases"];
  ASSERT_FALSE(cases.items.empty());

  for (const char* dir : {"C:\\inivec", "C:\\inivec\\cwd", "C:\\inivec\\cwd\\sub", "C:\\windows\\sub"}) {
    // Results are ignored, since the directories may remain from an earlier replay.
    plat::MakeDirectory(dir);
  }
  const std::string saved = CurrentDir();
  // Relative file arguments in the cases resolve against kCurrentDir from here on.
  ASSERT_EQ(0, plat::ChangeDirectory(kCurrentDir));
  for (const Json& c : cases.items) {
    const std::string name = c["name"].text;
    SCOPED_TRACE(name);
    // Only this case gets the read-only attribute on its file.
    const bool readOnly = name == "write_readonly_file";
    if (readOnly && ReadOnlyIgnoredHere()) continue;  // Wine run as root writes it all the same
    const Places places = PlacesOf(c["file"]);
    PlaceFile(places.file, c["initial"]);
    if (places.twin != places.file) PlaceFile(places.twin, c["cwd_initial"]);
    if (readOnly) {
      ASSERT_TRUE(plat::SetReadOnly(places.file.c_str(), true));
    }
    int index = 0;
    for (const Json& call : c["calls"].items) {
      SCOPED_TRACE("call " + std::to_string(index++));
      // The call gets the argument exactly as recorded, not the rebuilt path, so name resolution
      // is part of what is checked.
      RunCall(call, c["file"]["arg"].text);
    }
    ExpectFile(places.file, c["final"]);
    if (places.twin != places.file) ExpectFile(places.twin, c["cwd_final"]);
    // Read-only is cleared again so the file can be deleted or replaced by later cases.
    if (readOnly) plat::SetReadOnly(places.file.c_str(), false);
  }
  // Puts back the directory that was current before the replay.
  plat::ChangeDirectory(saved.c_str());
}

TEST(ProfileConformance, EveryRecordedCaseBehavesAsRecorded) { ReplayCases(ProfileCasesPath()); }

// Cases of our own, written from the behaviour table for what the recorded file leaves out;
// under Wine they check the table, on Linux the layer.
TEST(ProfileConformance, FurtherCasesFromTheBehaviourTable) {
  // Read from beside the test binary, not from the --profile-cases path.
  ReplayCases(std::string(support::OwnBinDirectory()) + "profile-extra-cases.json");
}

}  // namespace

namespace {

// Makes twenty-two writes to one file, then lists its directory: only settings.ini may be there,
// so no other file is left behind by a rewrite.
TEST(ProfileWrite, LeavesNothingButTheFileBehind) {
  const std::string dir = FreshDir("profile-rewrite");
  const std::string file = dir + "settings.ini";
  ASSERT_TRUE(WriteFile(file, "[A]\r\nk=1\r\n"));
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(plat::WriteProfileValue("A", ("key" + std::to_string(i)).c_str(), "value", file.c_str()));
  }
  // A null value deletes k, which is why k=1 must be gone below.
  ASSERT_TRUE(plat::WriteProfileValue("A", "k", nullptr, file.c_str()));
  ASSERT_TRUE(plat::WriteProfileValue("B", "x", "y", file.c_str()));
  std::vector<std::string> names;
  plat::DirectoryListing listing((dir + "*.*").c_str());
  plat::DirectoryEntry entry;
  while (listing.Next(&entry)) {
    if (std::string(entry.name) != "." && std::string(entry.name) != "..") names.push_back(entry.name);
  }
  EXPECT_EQ(std::vector<std::string>{"settings.ini"}, names);
  const auto text = ReadFile(file);
  ASSERT_TRUE(text.has_value());
  // At offset 0 the text must begin with [A] and key0, so the deleted k left nothing ahead of the
  // added keys.
  EXPECT_EQ(0u, text->find("[A]\r\nkey0=value\r\n"));
  // key19 is the last key of A and is followed directly by the new section B.
  EXPECT_NE(std::string::npos, text->find("key19=value\r\n[B]\r\nx=y\r\n"));
  EXPECT_EQ(std::string::npos, text->find("k=1"));
}

}  // namespace
