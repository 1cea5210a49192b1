// The Windows build's resources of SetupQVP.exe, read back from the built file as Windows reads
#include "support/paths.h"
// them. Windows only: the Linux build has no resource section.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>


namespace {

class SetupResources : public ::testing::Test {
 protected:
  // Maps the executable as a data file, so its resources can be read without running any of its
  // code. When the load fails, s_module stays null, and each test's ASSERT_NE on it stops that
  // test instead of passing a null module to the resource calls.
  static void SetUpTestSuite() {
    const std::string path = std::string(support::OwnBinDirectory()) + "SetupQVP.exe";
    s_path = path;
    s_module = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  }
  static void TearDownTestSuite() {
    if (s_module != nullptr) FreeLibrary(s_module);
  }

  // The bytes of one resource, or empty.
  static std::vector<unsigned char> Resource(LPCSTR type, unsigned id) {
    // Gives back an empty vector when no resource of this type and id exists, which the tests
    // catch with their size checks. Otherwise it copies the locked bytes, whose length comes from
    // SizeofResource.
    HRSRC info = FindResourceA(s_module, MAKEINTRESOURCEA(id), type);
    if (info == nullptr) return {};
    HGLOBAL loaded = LoadResource(s_module, info);
    const auto* bytes = static_cast<const unsigned char*>(LockResource(loaded));
    return std::vector<unsigned char>(bytes, bytes + SizeofResource(s_module, info));
  }

  // Kept only so that a failed load can name the path it tried.
  static std::string s_path;
  static HMODULE s_module;
};
std::string SetupResources::s_path;
HMODULE SetupResources::s_module = nullptr;

// Reads a dialog template field by field, as the dialog manager does.
class TemplateReader {
 public:
  // Holds a reference, not a copy: the vector must outlive the reader.
  explicit TemplateReader(const std::vector<unsigned char>& bytes) : m_bytes(bytes) {}
  WORD Word() {
    WORD w = 0;
    // Past the end it yields 0 but still advances m_at, so an overrun does not stop the parse and
    // shows up later in Ok().
    if (m_at + 2 <= m_bytes.size()) std::memcpy(&w, &m_bytes[m_at], 2);
    m_at += 2;
    return w;
  }
  DWORD Dword() {
    // Low word first: the bytes 01 00 02 00 give 0x00020001.
    const DWORD low = Word();
    return low | (static_cast<DWORD>(Word()) << 16);
  }
  // A text field: a string, or 0xFFFF and an ordinal (given back as "#n").
  std::string Text() {
    const WORD first = Word();
    // The ordinal form: FF FF 82 00 gives "#130", the way a class atom or resource id is stored.
    if (first == 0xFFFF) return "#" + std::to_string(Word());
    std::string out;
    // Each 16-bit unit is cut to one char, which is enough for the ASCII texts compared here. The
    // loop ends at the zero unit, or at the data's end, where Word returns 0.
    for (WORD c = first; c != 0; c = Word()) out += static_cast<char>(c);
    return out;
  }
  // Rounds the offset up to a multiple of 4: 13 becomes 16, and 16 stays 16.
  void AlignDword() { m_at = (m_at + 3) & ~static_cast<size_t>(3); }
  bool Ok() const { return m_at <= m_bytes.size(); }

 private:
  const std::vector<unsigned char>& m_bytes;
  size_t m_at = 0;
};

// Walks the extended dialog header field by field, then each item in order. Every field must be
// read, even one that is not checked, so that the next one lands at its offset.
TEST_F(SetupResources, TheDialogIsTheExtendedTemplate102) {
  ASSERT_NE(nullptr, s_module) << s_path;
  const std::vector<unsigned char> bytes = Resource(MAKEINTRESOURCEA(5) /* RT_DIALOG */, 102);
  ASSERT_FALSE(bytes.empty());
  TemplateReader r(bytes);
  EXPECT_EQ(1, r.Word());       // dlgVer
  EXPECT_EQ(0xFFFF, r.Word());  // signature of an extended template
  r.Dword();                    // helpID
  EXPECT_EQ(static_cast<DWORD>(WS_EX_APPWINDOW), r.Dword());
  const DWORD style = r.Dword();
  EXPECT_EQ(static_cast<DWORD>(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT),
            style);
  // The header's item count; the loop below also stops at the six expected rows.
  const WORD items = r.Word();
  EXPECT_EQ(6, items);
  EXPECT_EQ(0, static_cast<short>(r.Word()));
  EXPECT_EQ(0, static_cast<short>(r.Word()));
  EXPECT_EQ(292, r.Word());
  EXPECT_EQ(192, r.Word());
  EXPECT_EQ("", r.Text());  // no menu
  EXPECT_EQ("", r.Text());  // the standard dialog class
  EXPECT_EQ("Setup Quorvex32-Programming", r.Text());
  // These font fields are present only because the style includes DS_SETFONT.
  EXPECT_EQ(8, r.Word());  // point size
  r.Word();                // weight
  r.Word();                // italic and character set
  EXPECT_EQ("MS Sans Serif", r.Text());

  struct Item {
    const char* what;
    std::string windowClass;  // "#128" button, "#130" static
    DWORD styleBits;          // bits that must be set
    DWORD typeMask;           // the part of the style that says the kind
    DWORD type;
    std::string text;
    DWORD id;
    short x, y, cx, cy;
  };
  const DWORD child = WS_CHILD | WS_VISIBLE;
  const Item expected[] = {
      {"picture", "#130", child | SS_SUNKEN, SS_TYPEMASK, SS_BITMAP, "#120", 0xFFFFFFFF, 7, 7, 80, 148},
      {"make disks", "#128", child | WS_TABSTOP, 0xF, BS_PUSHBUTTON, "&Make Disks", 3, 107, 171, 50, 14},
      {"install", "#128", child | WS_TABSTOP, 0xF, BS_DEFPUSHBUTTON, "&Install", 1, 171, 171, 50, 14},
      {"cancel", "#128", child | WS_TABSTOP, 0xF, BS_PUSHBUTTON, "Cancel", 2, 235, 171, 50, 14},
      {"separator", "#130", child | SS_SUNKEN, SS_TYPEMASK, SS_GRAYFRAME, "", 0xFFFFFFFF, 60, 161, 225, 1},
      {"logo", "#130", child | SS_REALSIZEIMAGE, SS_TYPEMASK, SS_ICON, "#133", 0xFFFFFFFF, 8, 157, 20, 20},
  };
  // Bounded by both counts, so a template with more items never indexes past the expected rows.
  for (int i = 0; i < items && i < 6; ++i) {
    const Item& e = expected[i];
    SCOPED_TRACE(e.what);
    // Each item template starts on a 4-byte boundary after the previous item's variable-length
    // texts.
    r.AlignDword();
    r.Dword();  // helpID
    r.Dword();  // extended style
    const DWORD itemStyle = r.Dword();
    const short x = static_cast<short>(r.Word());
    const short y = static_cast<short>(r.Word());
    const short cx = static_cast<short>(r.Word());
    const short cy = static_cast<short>(r.Word());
    const DWORD id = r.Dword();
    const std::string windowClass = r.Text();
    const std::string text = r.Text();
    // The size of the item's creation data. Expecting 0 means no bytes follow that the next item's
    // alignment would have to skip.
    const WORD extra = r.Word();
    // Checks only that the required bits are set; the type is then compared exactly under its
    // mask. For buttons, 0xF covers the low four bits that hold the button kind.
    EXPECT_EQ(e.styleBits, itemStyle & e.styleBits);
    EXPECT_EQ(e.type, itemStyle & e.typeMask);
    // The class by its atom, or by name as the resource compiler may store it.
    const std::string byName = e.windowClass == "#128" ? "BUTTON" : "STATIC";
    EXPECT_TRUE(windowClass == e.windowClass || _stricmp(windowClass.c_str(), byName.c_str()) == 0)
        << windowClass;
    EXPECT_EQ(e.text, text);
    EXPECT_EQ(e.id, id);
    EXPECT_EQ(e.x, x);
    EXPECT_EQ(e.y, y);
    EXPECT_EQ(e.cx, cx);
    EXPECT_EQ(e.cy, cy);
    EXPECT_EQ(0, extra);
  }
  // False if any Word read above ran past the template's end.
  EXPECT_TRUE(r.Ok());
}

TEST_F(SetupResources, TheArtHasItsSizesAndColourDepths) {
  ASSERT_NE(nullptr, s_module) << s_path;
  const std::vector<unsigned char> bitmap = Resource(MAKEINTRESOURCEA(2) /* RT_BITMAP */, 120);
  // An RT_BITMAP resource starts directly with its BITMAPINFOHEADER, with no file header before
  // it.
  ASSERT_GE(bitmap.size(), sizeof(BITMAPINFOHEADER));
  BITMAPINFOHEADER header;
  std::memcpy(&header, bitmap.data(), sizeof header);
  EXPECT_EQ(118, header.biWidth);
  EXPECT_EQ(238, header.biHeight);
  EXPECT_EQ(4, header.biBitCount);

  struct IconImage {
    int width, height, bits;
  };
  const struct {
    unsigned id;
    std::vector<IconImage> images;
  } icons[] = {
      {128, {{32, 32, 4}, {16, 16, 4}}},
      {133, {{74, 12, 8}}},
  };
  for (const auto& icon : icons) {
    SCOPED_TRACE(icon.id);
    // A group-icon directory: a reserved word, a type word (1 for icons) and a count, then one
    // 14-byte entry per image.
    const std::vector<unsigned char> group = Resource(MAKEINTRESOURCEA(14) /* RT_GROUP_ICON */, icon.id);
    ASSERT_GE(group.size(), 6u);
    TemplateReader r(group);
    r.Word();
    EXPECT_EQ(1, r.Word());  // icons
    const WORD count = r.Word();
    ASSERT_EQ(icon.images.size(), count);
    for (const IconImage& image : icon.images) {
      // Each entry: width, height, colours, reserved, planes, bit count, size, image id.
      const WORD size = r.Word();
      r.Word();
      r.Word();
      const WORD bits = r.Word();
      r.Dword();
      const WORD imageId = r.Word();
      EXPECT_EQ(image.width, size & 0xFF);
      EXPECT_EQ(image.height, size >> 8);
      EXPECT_EQ(image.bits, bits);
      const std::vector<unsigned char> data = Resource(MAKEINTRESOURCEA(3) /* RT_ICON */, imageId);
      ASSERT_GE(data.size(), sizeof(BITMAPINFOHEADER));
      BITMAPINFOHEADER imageHeader;
      std::memcpy(&imageHeader, data.data(), sizeof imageHeader);
      EXPECT_EQ(image.width, imageHeader.biWidth);
      // An icon image's header counts the colour rows and the mask rows together, so 16 rows show
      // as 32.
      EXPECT_EQ(image.height * 2, imageHeader.biHeight);  // colour rows and mask rows
      EXPECT_EQ(image.bits, imageHeader.biBitCount);
    }
  }
  // The dialog's window icon loads from the program's own resources.
  EXPECT_NE(nullptr, LoadImageA(s_module, MAKEINTRESOURCEA(128), IMAGE_ICON, 16, 16, 0));
}

struct VersionRecord {
  const char* file;
  DWORD versionMS, versionLS;
  const char* strings[6][2];
};

TEST(VersionRecords, CarryTheirNumbersAndStrings) {
  const VersionRecord records[] = {
      {"SetupQVP.exe", 0x00030000, 0x00000001,
       {{"FileVersion", "4, 0, 0, 1"},
        {"ProductVersion", "4, 0, 0, 1"},
        {"FileDescription", "SetupQVP MFC Application"},
        {"InternalName", "SetupQVP"},
        {"OriginalFilename", "SetupQVP.EXE"},
        {"ProductName", "SetupQVP Application"}}},
      {"InstQVP.dll", 0x00010000, 0x00000001,
       {{"FileVersion", "4, 0, 0, 1"},
        {"ProductVersion", "4, 0, 0, 1"},
        {"FileDescription", "InstQVP DLL"},
        {"InternalName", "InstQVP"},
        {"OriginalFilename", "InstQVP.DLL"},
        {"ProductName", "InstQVP Dynamic Link Library"}}},
  };
  for (const VersionRecord& r : records) {
    SCOPED_TRACE(r.file);
    const std::string path = std::string(support::OwnBinDirectory()) + r.file;
    DWORD ignored = 0;
    // Returns 0 when the file has no version resource; the ASSERT then ends this record's checks.
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, info.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The root query "\\" gives the fixed-size block with the numeric versions.
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    // The numbers and the strings are checked separately, so each must match its own expected
    // value.
    EXPECT_EQ(r.versionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(r.versionLS, fixed->dwFileVersionLS);
    EXPECT_EQ(r.versionMS, fixed->dwProductVersionMS);
    EXPECT_EQ(r.versionLS, fixed->dwProductVersionLS);
    for (const auto& s : r.strings) {
      SCOPED_TRACE(s[0]);
      char* value = nullptr;
      // The block name is the language 0409 followed by the code page 04B0 (1200), the same pair
      // the translation check below expects.
      const std::string query = std::string("\\StringFileInfo\\040904B0\\") + s[0];
      ASSERT_TRUE(VerQueryValueA(info.data(), query.c_str(), reinterpret_cast<void**>(&value), &length));
      EXPECT_STREQ(s[1], value);
    }
    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
    // Needs at least one language and code-page pair, which is two WORDs, or 4 bytes.
    ASSERT_GE(length, 4u);
    EXPECT_EQ(0x0409, translation[0]);
    EXPECT_EQ(1200, translation[1]);
  }
}

}  // namespace
