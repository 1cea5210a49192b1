// The image reader on real executables made by the mingw-w64 linker and resource compiler, and
// on copies of them with bytes patched the way a damaged or hostile file would have them: the
// answer is the manifest or nothing, never a crash or a read outside the file.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "setupext/image_reader.h"
#include "support/paths.h"
#include "tests/unit/test_support.h"

using namespace testing_support;

namespace {

const char kManifestBytes[] =
    "README4.TXT\0" "\\BIN\0" "QVCORE40.DLL\0" "\\bin\0" "ctl3d32.dll\0" "\\KNOWBASE\0" "QX100.QKB\0";  // + "\0"
const char kUnterminatedBytes[] = "\\BIN\0" "QVCORE40.DLL\0" "QVUI40.DLL";                           // + "\0"

std::string Image(const char* name) { return std::string(support::OwnBinDirectory()) + "images\\" + name; }

std::string Bytes(const std::vector<unsigned char>& v) { return std::string(v.begin(), v.end()); }

std::uint32_t Get32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
std::uint16_t Get16(const std::string& b, std::size_t at) {
  std::uint16_t v = 0;
  std::memcpy(&v, b.data() + at, 2);
  return v;
}
void Put32(std::string& b, std::size_t at, std::uint32_t v) { std::memcpy(&b[at], &v, 4); }
void Put16(std::string& b, std::size_t at, std::uint16_t v) { std::memcpy(&b[at], &v, 2); }

// Where the parts of a fixture lie, found the way a dump tool finds them, so that a case can
// patch one field.
struct Layout {
  std::size_t peHeader = 0;     // "PE\0\0"
  std::size_t optional = 0;     // the optional header
  std::size_t sectionTable = 0;
  std::size_t rsrcHeader = 0;   // the .rsrc section's header
  std::size_t rsrc = 0;         // its raw data: the root directory
  std::uint32_t rsrcAddress = 0;
  std::size_t typeEntry = 0;    // the root's entry for type 7777
  std::size_t nameDirectory = 0;
  std::size_t languageDirectory = 0;
  std::size_t dataEntry = 0;
};

Layout Parse(const std::string& b) {
  Layout l;
  l.peHeader = Get32(b, 60);
  l.optional = l.peHeader + 24;
  l.sectionTable = l.optional + Get16(b, l.peHeader + 20);
  const unsigned sections = Get16(b, l.peHeader + 6);
  for (unsigned i = 0; i < sections; ++i) {
    const std::size_t h = l.sectionTable + 40 * i;
    if (b.compare(h, 5, ".rsrc") == 0) {
      l.rsrcHeader = h;
      l.rsrcAddress = Get32(b, h + 12);
      l.rsrc = Get32(b, h + 20);
    }
  }
  auto entryFor = [&](std::size_t directory, std::uint32_t id) -> std::size_t {
    const unsigned named = Get16(b, directory + 12), numbered = Get16(b, directory + 14);
    for (unsigned i = 0; i < named + numbered; ++i) {
      const std::size_t e = directory + 16 + 8 * i;
      if (Get32(b, e) == id) return e;
    }
    return 0;
  };
  l.typeEntry = entryFor(l.rsrc, 7777);
  l.nameDirectory = l.rsrc + (Get32(b, l.typeEntry + 4) & 0x7FFFFFFF);
  const std::size_t nameEntry = entryFor(l.nameDirectory, 100);
  l.languageDirectory = l.rsrc + (Get32(b, nameEntry + 4) & 0x7FFFFFFF);
  l.dataEntry = l.rsrc + Get32(b, l.languageDirectory + 16 + 4);
  return l;
}

class ImageReader : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = FreshDir("images");
    const auto bytes = ReadFile(Image("manifest.exe"));
    ASSERT_TRUE(bytes.has_value()) << Image("manifest.exe");
    original_ = *bytes;
    layout_ = Parse(original_);
    ASSERT_NE(0u, layout_.rsrc);
    ASSERT_NE(0u, layout_.typeEntry);
  }
  // The manifest read from a file holding these bytes.
  std::string ReadFrom(const std::string& bytes) {
    const std::string path = dir_ + "patched.exe";
    EXPECT_TRUE(WriteFile(path, bytes));
    return Bytes(ReadManifestResource(path.c_str()));
  }
  std::string dir_;
  std::string original_;
  Layout layout_;
};

TEST_F(ImageReader, FindsTheManifestOnlyWhereItIs) {
  const std::string manifest(kManifestBytes, sizeof kManifestBytes);
  const std::string unterminated(kUnterminatedBytes, sizeof kUnterminatedBytes);
  struct Case {
    const char* file;
    std::string expected;  // empty: no manifest
  } cases[] = {
      {"manifest.exe", manifest},
      {"manifest64.exe", manifest},  // read by the 64-bit layout
      {"other_language.exe", ""},
      {"no_manifest.exe", ""},
      {"unterminated.exe", unterminated},
      {"missing.exe", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(c.expected, Bytes(ReadManifestResource(Image(c.file).c_str())));
  }
}

TEST_F(ImageReader, ResourceCallsAnswerByTheirArguments) {
  CImageResources other(Image("other_language.exe").c_str());
  ASSERT_TRUE(other.IsValid());
  ResourceDataEntry entry = {0, 0};
  EXPECT_EQ(0u, other.GetResourceSize(kManifestResourceType, kManifestResourceName, &entry));
  ASSERT_TRUE(other.FindResourceEntry(kManifestResourceType, kManifestResourceName, 0x409, &entry));
  EXPECT_EQ(sizeof kManifestBytes, entry.size);
  std::string copied(entry.size, '\0');
  EXPECT_EQ(1, other.CopyResource(&entry, &copied[0]));
  EXPECT_EQ(std::string(kManifestBytes, sizeof kManifestBytes), copied);
  EXPECT_EQ(0, other.CopyResource(nullptr, &copied[0]));
  EXPECT_EQ(0, other.CopyResource(&entry, nullptr));
  ResourceDataEntry empty = entry;
  empty.size = 0;
  EXPECT_EQ(0, other.CopyResource(&empty, &copied[0]));
  other.Close();
  EXPECT_FALSE(other.IsValid());
  EXPECT_EQ(0, other.CopyResource(&entry, &copied[0]));
  EXPECT_FALSE(other.FindResourceEntry(kManifestResourceType, kManifestResourceName, 0x409, &entry));

  CImageResources neutral(Image("manifest.exe").c_str());
  EXPECT_TRUE(neutral.IsValid());
  EXPECT_FALSE(neutral.IsWide());
  EXPECT_FALSE(neutral.FindResourceEntry(kManifestResourceType, kManifestResourceName, 0x409, &entry));
  EXPECT_EQ(sizeof kManifestBytes, neutral.GetResourceSize(kManifestResourceType, kManifestResourceName, &entry));
  EXPECT_EQ(0u, neutral.GetResourceSize(kManifestResourceType, 101, &entry));
  EXPECT_TRUE(CImageResources(Image("manifest64.exe").c_str()).IsWide());
}

TEST_F(ImageReader, RefusesWhatIsNoPeImage) {
  const std::string manifest(kManifestBytes, sizeof kManifestBytes);
  std::string ne = original_;
  ne[layout_.peHeader] = 'N';
  ne[layout_.peHeader + 1] = 'E';
  std::string le = original_;
  le[layout_.peHeader] = 'L';
  le[layout_.peHeader + 1] = 'E';
  std::string lx = le;
  lx[layout_.peHeader + 1] = 'X';
  std::string noMz = original_;
  noMz[0] = 'Z';
  std::string rom = original_;
  Put16(rom, layout_.optional, 0x107);
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"text", "just some text, not a program\r\n"},
      {"MZ alone", "MZ"},
      {"no MZ", noMz},
      {"NE", ne},
      {"LE", le},
      {"LX", lx},
      {"ROM optional header", rom},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ("", ReadFrom(c.bytes));
  }
  EXPECT_EQ(manifest, ReadFrom(original_)) << "the unpatched copy";
  EXPECT_EQ("", Bytes(ReadManifestResource(dir_.c_str()))) << "a directory";
}

// Each patch breaks one field the reader relies on; the answer is no manifest.
TEST_F(ImageReader, PatchedFieldsGiveNoManifest) {
  const Layout l = layout_;
  const std::size_t dataDirectory2 = l.optional + 96 + 16;
  using Patch = std::function<void(std::string&)>;
  struct Case {
    const char* name;
    Patch patch;
  } cases[] = {
      {"new header past 4 GiB - 4", [](std::string& b) { Put32(b, 60, 0xFFFFFFFCu); }},
      {"new header at 2 GiB", [](std::string& b) { Put32(b, 60, 0x80000000u); }},
      {"new header just inside the end", [](std::string& b) { Put32(b, 60, static_cast<std::uint32_t>(b.size() - 2)); }},
      {"two data directories", [&](std::string& b) { Put32(b, l.optional + 92, 2); }},
      {"optional header too short for them", [&](std::string& b) { Put16(b, l.peHeader + 20, 100); }},
      {"resource table at 4 GiB - 16", [&](std::string& b) { Put32(b, dataDirectory2, 0xFFFFFFF0u); }},
      {"no resource table", [&](std::string& b) { Put32(b, dataDirectory2, 0); }},
      {"no sections", [&](std::string& b) { Put16(b, l.peHeader + 6, 0); }},
      {"section table past the end", [&](std::string& b) { Put16(b, l.peHeader + 20, 0xFFF0); }},
      {"section raw data past 4 GiB", [&](std::string& b) { Put32(b, l.rsrcHeader + 20, 0xFFFFFF00u); }},
      {"section raw data at 2 GiB", [&](std::string& b) { Put32(b, l.rsrcHeader + 20, 0x80000000u); }},
      {"section larger than the file", [&](std::string& b) { Put32(b, l.rsrcHeader + 16, 0xFFFFFFFFu); }},
      {"type leads to the root", [&](std::string& b) { Put32(b, l.typeEntry + 4, 0x80000000u); }},
      {"type leads to a data entry", [&](std::string& b) { Put32(b, l.typeEntry + 4, Get32(b, l.typeEntry + 4) & 0x7FFFFFFF); }},
      {"type directory outside the section", [&](std::string& b) { Put32(b, l.typeEntry + 4, 0xFFFFFFF0u); }},
      {"name leads back to the root", [&](std::string& b) { Put32(b, l.nameDirectory + 20, 0x80000000u); }},
      // The root read as a language directory would offer the data entry under language 0.
      {"name leads back to the root, which has an entry for language 0",
       [&](std::string& b) {
         const std::size_t first = l.rsrc + 16 + 8 * Get16(b, l.rsrc + 12);
         Put32(b, first, 0);
         Put32(b, first + 4, static_cast<std::uint32_t>(l.dataEntry - l.rsrc));
         Put32(b, l.nameDirectory + 20, 0x80000000u);
       }},
      {"name leads back to its own directory",
       [&](std::string& b) { Put32(b, l.nameDirectory + 20, 0x80000000u | static_cast<std::uint32_t>(l.nameDirectory - l.rsrc)); }},
      {"language leads to a directory",
       [&](std::string& b) { Put32(b, l.languageDirectory + 20, 0x80000000u | static_cast<std::uint32_t>(l.languageDirectory - l.rsrc)); }},
      {"data entry outside the section", [&](std::string& b) { Put32(b, l.languageDirectory + 20, 0x7FFFFFF0u); }},
      {"name entries counted past the end", [&](std::string& b) { Put16(b, l.nameDirectory + 12, 0xFFFF); }},
      {"data larger than the file", [&](std::string& b) { Put32(b, l.dataEntry + 4, static_cast<std::uint32_t>(b.size() + 1)); }},
      {"data size 4 GiB - 1", [&](std::string& b) { Put32(b, l.dataEntry + 4, 0xFFFFFFFFu); }},
      {"data size 0", [&](std::string& b) { Put32(b, l.dataEntry + 4, 0); }},
      {"data before the section", [&](std::string& b) { Put32(b, l.dataEntry, l.rsrcAddress - 1); }},
      {"data at address 4 GiB - 1", [&](std::string& b) { Put32(b, l.dataEntry, 0xFFFFFFFFu); }},
      {"data running past the section", [&](std::string& b) {
         Put32(b, l.dataEntry, l.rsrcAddress + Get32(b, l.rsrcHeader + 16) - 4);
       }},
  };
  // The root's first numbered entry, patched above, is another type than the manifest's.
  ASSERT_GE(Get16(original_, l.rsrc + 14), 2u);
  ASSERT_NE(l.rsrc + 16 + 8 * Get16(original_, l.rsrc + 12), l.typeEntry);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = original_;
    c.patch(bytes);
    EXPECT_EQ("", ReadFrom(bytes));
  }
}

// Whatever the answer, the file is let go before it comes back: each handle opened is closed,
// and the file can be renamed and deleted at once (Windows refuses both while it is open).
TEST_F(ImageReader, LetsTheFileGoOnceRead) {
  static int opens = 0;
  static int closes = 0;
  plat::FileCalls calls = plat::SystemFileCalls();
  calls.open = [](const char* path, plat::OpenMode mode, int* error) -> int {
    const int handle = plat::SystemFileCalls().open(path, mode, error);
    opens += handle >= 0 ? 1 : 0;
    return handle;
  };
  calls.close = [](int handle) {
    ++closes;
    plat::SystemFileCalls().close(handle);
  };
  std::string noPe = original_;
  noPe[layout_.peHeader] = 'N';
  std::string noTable = original_;
  Put32(noTable, layout_.optional + 96 + 16, 0);
  struct Case {
    const char* name;
    std::string bytes;
    bool manifest;
  } cases[] = {
      {"a manifest", original_, true},
      {"under another language", ReadFile(Image("other_language.exe")).value_or(""), false},
      {"no PE signature", noPe, false},
      {"no resource table", noTable, false},
      {"cut short", original_.substr(0, 1024), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_GT(c.bytes.size(), 64u);
    const std::string path = dir_ + "held.exe";
    const std::string renamed = dir_ + "renamed.exe";
    ASSERT_TRUE(WriteFile(path, c.bytes));
    opens = closes = 0;
    const std::vector<unsigned char> manifest = [&] {
      ScopedFileCalls counting(calls);
      return ReadManifestResource(path.c_str());
    }();
    EXPECT_EQ(c.manifest, !manifest.empty());
    EXPECT_EQ(1, opens);
    EXPECT_EQ(opens, closes);
    EXPECT_TRUE(plat::MoveFileOver(path.c_str(), renamed.c_str()));
    EXPECT_TRUE(plat::DeleteFileAt(renamed.c_str()));
    EXPECT_FALSE(Exists(renamed));
    EXPECT_FALSE(Exists(path));
  }
}

// Cut anywhere before the end of its resource section, a file gives nothing; from there on, the
// whole manifest.
TEST_F(ImageReader, TruncatedFilesGiveTheManifestOrNothing) {
  const std::string manifest(kManifestBytes, sizeof kManifestBytes);
  const std::size_t sectionEnd = layout_.rsrc + Get32(original_, layout_.rsrcHeader + 16);
  ASSERT_LE(sectionEnd, original_.size());
  std::vector<std::size_t> lengths;
  for (std::size_t n = 0; n < 1024 && n < original_.size(); n += 7) lengths.push_back(n);
  for (std::size_t n = 1024; n < original_.size(); n += 61) lengths.push_back(n);
  // Just short of the manifest's last byte, just after it, and at the section's end.
  const std::size_t dataEnd =
      layout_.rsrc + (Get32(original_, layout_.dataEntry) - layout_.rsrcAddress) + sizeof kManifestBytes;
  for (std::size_t n : {dataEnd - 1, dataEnd, sectionEnd - 1, sectionEnd, original_.size()}) lengths.push_back(n);
  for (std::size_t n : lengths) {
    SCOPED_TRACE(n);
    EXPECT_EQ(n < sectionEnd ? std::string() : manifest, ReadFrom(original_.substr(0, n)));
  }
}

// Trees other linkers make: a name entry that leads straight to its data entry (taken for
// language 0), and the 64-bit layout read by its own offsets.
TEST_F(ImageReader, ReadsOtherTreeShapesAndLayouts) {
  const std::string manifest(kManifestBytes, sizeof kManifestBytes);
  std::string direct = original_;
  Put32(direct, layout_.nameDirectory + 20, static_cast<std::uint32_t>(layout_.dataEntry - layout_.rsrc));
  EXPECT_EQ(manifest, ReadFrom(direct));

  const auto wide = ReadFile(Image("manifest64.exe"));
  ASSERT_TRUE(wide.has_value());
  const std::size_t peHeader = Get32(*wide, 60);
  ASSERT_EQ(0x20B, Get16(*wide, peHeader + 24));
  std::string fewDirectories = *wide;
  Put32(fewDirectories, peHeader + 24 + 108, 2);  // the 64-bit layout's data-directory count
  EXPECT_EQ("", ReadFrom(fewDirectories));
  std::string noResources = *wide;
  Put32(noResources, peHeader + 24 + 112 + 16, 0);  // its resource directory
  EXPECT_EQ("", ReadFrom(noResources));
  // The same fields at the 32-bit offsets are not what a 64-bit image is read by.
  std::string thirtyTwoBitFields = *wide;
  Put32(thirtyTwoBitFields, peHeader + 24 + 92, 2);
  EXPECT_EQ(manifest, ReadFrom(thirtyTwoBitFields));
}

// Another process cuts the file short while the reader reads it: after the reader's first,
// second, ... read the file is truncated for real, through a handle of its own. Whatever the
// moment, the answer is the whole manifest (everything needed was read before the cut) or no
// manifest, never a program that cannot be read, and never a fault.
TEST_F(ImageReader, AFileCutShortWhileReadGivesTheManifestOrNone) {
  static std::string path;
  static int readsBeforeCut = 0;
  static int reads = 0;
  plat::FileCalls calls = plat::SystemFileCalls();
  calls.read_at = [](int handle, unsigned long long offset, void* buffer, unsigned count, int* error) -> int {
    if (reads++ == readsBeforeCut) {
      int cutError = 0;
      const int cut = plat::SystemFileCalls().open(path.c_str(), plat::OpenMode::kTruncateBinary, &cutError);
      EXPECT_GE(cut, 0) << "the file could not be cut: " << cutError;
      if (cut >= 0) plat::SystemFileCalls().close(cut);
    }
    return plat::SystemFileCalls().read_at(handle, offset, buffer, count, error);
  };
  const std::string manifest(kManifestBytes, sizeof kManifestBytes);
  path = dir_ + "cut.exe";
  bool cutBeforeTheEnd = false;
  for (readsBeforeCut = 0; readsBeforeCut < 16; ++readsBeforeCut) {
    SCOPED_TRACE(readsBeforeCut);
    ASSERT_TRUE(WriteFile(path, original_));
    reads = 0;
    const ManifestRead read = [&] {
      ScopedFileCalls cutting(calls);
      return ReadManifestAt(path.c_str());
    }();
    EXPECT_NE(ManifestRead::kUnreadable, read.status);
    if (read.status == ManifestRead::kFound) {
      EXPECT_EQ(manifest, Bytes(read.bytes));
    } else {
      cutBeforeTheEnd = true;
    }
  }
  EXPECT_TRUE(cutBeforeTheEnd) << "no cut fell before the reader was done";
}

}  // namespace
