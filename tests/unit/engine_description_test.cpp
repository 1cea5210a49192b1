// The installer engine's installation description: its lines, what a cabinet must hold by it,
// and the manifest and NSIS steps the build makes from it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installer/cabinet.h"
#include "installer/install_description.h"
#include "installer/setup_script.h"
#include "setupext/image_reader.h"
#include "setupext/manifest_walk.h"
#include "support/paths.h"
#include "tests/unit/test_support.h"

using namespace testing_support;

namespace {

TEST(InstallDescription, ACabinetMustHoldWhatTheScriptListsForIt) {
  struct MatchCase {
    const char* what;
    std::vector<std::string> names;
    const char* fault;  // null: a match
  };
  const std::vector<std::string> expected = {"README.TXT", "BIN\\MAIN.EXE"};
  const MatchCase cases[] = {
      {"the same", {"README.TXT", "BIN\\MAIN.EXE"}, nullptr},
      {"another order and letter case", {"bin\\main.exe", "readme.txt"}, nullptr},
      {"one more", {"README.TXT", "BIN\\MAIN.EXE", "BIN\\EXTRA.DLL"}, "it holds BIN\\EXTRA.DLL, which the setup script does not list"},
      {"one twice", {"README.TXT", "BIN\\MAIN.EXE", "readme.txt"}, "it holds readme.txt twice"},
      {"one missing", {"README.TXT"}, "it lacks BIN\\MAIN.EXE"},
      {"none", {}, "it lacks README.TXT"},
  };
  for (const MatchCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string fault;
    // The result must be true exactly when the case expects no fault; the fault is streamed so
    // that a wrong result shows what NamesMatch said.
    EXPECT_EQ(c.fault == nullptr, NamesMatch(c.names, expected, &fault)) << fault;
    if (c.fault != nullptr) {
      // The fault is searched for the expected words, not compared whole, so text around them may
      // change freely.
      EXPECT_NE(std::string::npos, fault.find(c.fault)) << fault;
    }
  }
}

TEST(InstallDescription, StepsFilesAndCabinetsAsWritten) {
  // CRLF line ends, a comment line and a double space between C:\A and C:\B all have to survive
  // parsing.
  const std::string text =
      "# comment\r\n"
      "title Some Setup\r\n"
      "library data1.cab InstQVP\r\n"
      "step check-cabinets\r\n"
      "step load-library\r\n"
      "step refuse-if-running 2\r\n"
      "step find-installation C:\\A  C:\\B\r\n"
      "step unpack\r\n"
      "cabinet data2.cab\r\n"
      "section \\\r\n"
      "README.TXT\r\n"
      "section \\BIN\r\n"
      "MAIN.EXE built\r\n"
      "SHARED.DLL present\r\n"
      "cabinet data3.cab\r\n"
      "samples \\PROJECTS\r\n"
      "ONE.PRJ\r\n";
  InstallDescription d;
  std::string fault;
  ASSERT_TRUE(ParseInstallDescription(text, &d, &fault)) << fault;
  EXPECT_EQ("Some Setup", d.title);
  EXPECT_EQ("data1.cab", d.libraryCabinet);
  EXPECT_EQ("InstQVP", d.libraryName);
  // Five steps in the order written: check-cabinets, load-library, refuse-if-running,
  // find-installation, unpack. That puts refuse-if-running at index 2 and find-installation at
  // index 3.
  ASSERT_EQ(5u, d.steps.size());
  EXPECT_EQ("refuse-if-running", d.steps[2].what);
  EXPECT_EQ("2", d.steps[2].text);
  // The double space separates two arguments and makes no empty one, while text keeps the rest of
  // the line as written, spaces included.
  EXPECT_EQ((std::vector<std::string>{"C:\\A", "C:\\B"}), d.steps[3].arguments);
  EXPECT_EQ("C:\\A  C:\\B", d.steps[3].text);
  EXPECT_EQ((std::vector<std::string>{"data2.cab", "data3.cab"}), d.cabinets);
  // Four files. A file's path is its section joined to its name without the leading backslash, and
  // the root section "\" adds nothing. The samples line starts a directory of its own, so ONE.PRJ
  // becomes PROJECTS\ONE.PRJ.
  ASSERT_EQ(4u, d.files.size());
  EXPECT_EQ("README.TXT", d.files[0].path);
  EXPECT_EQ("BIN\\MAIN.EXE", d.files[1].path);
  EXPECT_TRUE(d.files[1].built);
  // A built file is still packed in its cabinet.
  EXPECT_TRUE(d.files[1].packed);
  EXPECT_EQ("BIN\\SHARED.DLL", d.files[2].path);
  // A present file is expected on the machine already: listed in the manifest but not packed.
  EXPECT_FALSE(d.files[2].packed);
  EXPECT_TRUE(d.files[2].listed);
  EXPECT_EQ("data3.cab", d.files[3].cabinet);
  EXPECT_EQ("PROJECTS\\ONE.PRJ", d.files[3].path);
  // Samples are packed but not listed.
  EXPECT_FALSE(d.files[3].listed);
  EXPECT_TRUE(d.files[0].listed);
  // A cabinet holds the files packed in it; the library's cabinet, the library.
  EXPECT_EQ((std::vector<std::string>{"README.TXT", "BIN\\MAIN.EXE"}), ExpectedCabinetNames(d, "DATA2.CAB"));
  // DATA2.CAB above matched data2.cab, so cabinets are looked up regardless of case. The library's
  // cabinet expects only the library's name with .DLL added, and a cabinet the description never
  // names expects nothing.
  EXPECT_EQ((std::vector<std::string>{"InstQVP.DLL"}), ExpectedCabinetNames(d, "data1.cab"));
  EXPECT_TRUE(ExpectedCabinetNames(d, "data9.cab").empty());
}

TEST(InstallDescription, WhatIsNotADescriptionIsRefusedWithItsLine) {
  struct BadCase {
    const char* text;
    const char* fault;
  };
  const BadCase cases[] = {
      {"library data1.cab InstQVP\nstep unpack\nFILE.TXT\n", "line 3: a file before the first cabinet"},
      {"library data1.cab InstQVP\nstep unpack\ncabinet d.cab\nsection BIN\n", "line 4: a section begins with a backslash"},
      {"library data1.cab InstQVP\nstep unpack\ncabinet d.cab\nA.TXT fancy\n", "line 4: not understood"},
      {"step unpack\n", "no library line"},
      {"library l.cab L\nstep check-cabinets\ncabinet d.cab\nsamples \\P\nX.PRJ present\n", "line 5: a file present but not in the manifest"},
      {"library data1.cab InstQVP\n", "no steps"},
      {"library l.cab L\nstep check-cabinets\nstep shuffle\n", "step 2 (shuffle): a step of no known kind"},
      {"library l.cab L\nstep load-library\n", "step 1 (load-library): load-library before check-cabinets"},
      {"library l.cab L\nstep check-cabinets\nstep show-string 1\n", "step 2 (show-string): a call before load-library"},
      {"library l.cab L\nstep check-cabinets\nstep load-library\nstep unpack\n", "step 3 (unpack): unpack before find-installation"},
      {"library l.cab L\nstep check-cabinets\nstep load-library\nstep restore-info 1\n", "restore-info before find-installation"},
      {"library l.cab L\nstep check-cabinets\nstep load-library\nstep find-installation\n", "find-installation names no directory"},
      {"library l.cab L\nstep check-cabinets\nstep load-library\nstep refuse-if-running two\n", "a step that takes one number"},
      // A keyword short of its words is a mistake, not a file of that name.
      {"library l.cab L\nstep check-cabinets\ncabinet d.cab\ncabinet\n", "line 4: cabinet takes one name"},
      {"library l.cab L\nstep check-cabinets\ncabinet d.cab\nsection\n", "line 4: section takes one name"},
      {"library l.cab L\nstep check-cabinets\nstep\n", "line 3: step takes what to do"},
      {"library\nstep check-cabinets\n", "line 1: library takes a cabinet and a name"},
      // A description that would install nothing, and names the engines keep for their work.
      {"library l.cab L\nstep check-cabinets\ncabinet d.cab\nA.TXT\n", "no unpack step: it would install nothing"},
      {"library l.cab L\nstep check-cabinets\nstep load-library\nstep find-installation C:\\A\nstep unpack\n"
       "cabinet d.cab\nsection \\BIN\nOLD.DLL present\n", "no file to install"},
      {"library l.cab L\nstep check-cabinets\ncabinet d.cab\nqvp0.tmp\n", "line 4: qvp0.tmp: a name the installer keeps"},
      {"library l.cab L\nstep check-cabinets\ncabinet d.cab\nsection \\QVP12.TMP\nA.TXT\n",
       "line 5: QVP12.TMP\\A.TXT: a name the installer keeps"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.text);
    InstallDescription d;
    std::string fault;
    EXPECT_FALSE(ParseInstallDescription(c.text, &d, &fault));
    // Parsing must fail and the fault must hold the case's words.
    EXPECT_NE(std::string::npos, fault.find(c.fault)) << fault;
  }
}

// What the build makes of a description: the manifest names each listed file under its own
// directory, whatever lines led there; the NSIS steps carry what NSIS takes as written only.
TEST(InstallDescription, TheManifestAndTheNsisStepsComeFromTheFilesAndSteps) {
  // A head that parses: a title, a library, and every step kind in an order the parser accepts.
  // Each case appends only its cabinets and files.
  const std::string head =
      "title Some Setup\nlibrary data1.cab InstQVP\nstep check-cabinets\nstep load-library\n"
      "step find-installation C:\\A C:\\B\nstep unpack\nstep restore-info 1\n";
  struct ManifestCase {
    const char* what;
    std::string files;
    std::vector<std::string> strings;
  };
  // A section is emitted only when a listed file's directory differs from the last one emitted.
  // The root "\" is emitted only on coming back to it, a new cabinet starts again in the root, and
  // two spellings of one directory count as one. Built and samples files are left out entirely.
  const ManifestCase cases[] = {
      {"files in the root need no section", "cabinet d.cab\nA.TXT\nB.TXT\n", {"A.TXT", "B.TXT"}},
      {"a section, then the root again",
       "cabinet d.cab\nsection \\BIN\nX.DLL\nsection \\\nA.TXT\n", {"\\BIN", "X.DLL", "\\", "A.TXT"}},
      {"a new cabinet starts in the root",
       "cabinet d.cab\nsection \\BIN\nX.DLL\ncabinet e.cab\nA.TXT\n", {"\\BIN", "X.DLL", "\\", "A.TXT"}},
      {"the built main program and the samples left out, present files in",
       "cabinet d.cab\nsection \\BIN\nMAIN.EXE built\nOLD.DLL present\nsamples \\PROJECTS\nONE.PRJ\n",
       {"\\BIN", "OLD.DLL"}},
      {"one directory in two spellings is one section",
       "cabinet d.cab\nsection \\BIN\nX.DLL\ncabinet e.cab\nsection \\bin\nY.DLL\n", {"\\BIN", "X.DLL", "Y.DLL"}},
      {"a deeper directory", "cabinet d.cab\nsection \\PROGRAM\\BIN\nP.EXE\n", {"\\PROGRAM\\BIN", "P.EXE"}},
  };
  for (const ManifestCase& c : cases) {
    SCOPED_TRACE(c.what);
    InstallDescription d;
    std::string fault;
    ASSERT_TRUE(ParseInstallDescription(head + c.files, &d, &fault)) << fault;
    // The list compared is the whole one, so order and every section entry count.
    EXPECT_EQ(c.strings, ManifestListOf(d));
  }

  InstallDescription d;
  std::string fault, nsis;
  // Two data cabinets, so the steps that apply to each cabinet show up once per cabinet.
  ASSERT_TRUE(ParseInstallDescription(head + "cabinet data2.cab\nA.TXT\ncabinet data3.cab\nB.TXT\n", &d, &fault));
  ASSERT_TRUE(NsisDefinitions(d, &nsis, &fault)) << fault;
  // The library's cabinet is checked first, then each data cabinet. Find-installation tries each
  // directory in order and passes the first to QvpInstallationFound. QvpCheckTargets takes every
  // data cabinet under $EXEDIR in one backtick-quoted argument before any cabinet is unpacked.
  const char* expected[] = {
      "!define QVP_TITLE \"Some Setup\"\n",
      "!define QVP_LIBRARY \"InstQVP\"\n",
      "  !insertmacro QvpCheckCabinet \"data1.cab\"\n  !insertmacro QvpCheckCabinet \"data2.cab\"\n"
      "  !insertmacro QvpCheckCabinet \"data3.cab\"\n  !insertmacro QvpLoadLibrary \"data1.cab\"\n",
      "  !insertmacro QvpFindInstallation\n  !insertmacro QvpTryDirectory \"C:\\A\"\n"
      "  !insertmacro QvpTryDirectory \"C:\\B\"\n  !insertmacro QvpInstallationFound \"C:\\A\"\n",
      "  !insertmacro QvpCheckTargets ` \"$EXEDIR\\data2.cab\" \"$EXEDIR\\data3.cab\"`\n"
      "  !insertmacro QvpUnpack \"data2.cab\"\n  !insertmacro QvpUnpack \"data3.cab\"\n"
      "  !insertmacro QvpRestoreInfo 1\n!macroend\n",
  };
  // Each fragment is searched on its own, so only the order inside a fragment is checked.
  for (const char* part : expected) EXPECT_NE(std::string::npos, nsis.find(part)) << part << "\nin\n" << nsis;

  // What NSIS would read otherwise than the Linux engine: refused with what holds it.
  const struct {
    std::string text;
    const char* fault;
  } unsafe[] = {
      {"title Costs $5\nlibrary data1.cab InstQVP\nstep check-cabinets\n", "the title"},
      {"title T\nlibrary data1.cab Inst\"QVP\nstep check-cabinets\n", "the library"},
      {"title T\nlibrary data1.cab InstQVP\nstep check-cabinets\nstep load-library\n"
       "step find-installation C:\\$INSTDIR\n", "find-installation"},
      {"title T\nlibrary data1.cab InstQVP\nstep check-cabinets\ncabinet d`2.cab\n", "a cabinet's name"},
  };
  // What makes each a description that installs something, its steps in their order.
  const std::string installs = "step unpack\ncabinet e.cab\nZ.TXT\n";
  // A dollar sign, a double quote and a backtick are characters NSIS reads specially inside its
  // strings. Each text must still parse, so that NsisDefinitions alone refuses it and names the
  // part holding the character.
  for (const auto& c : unsafe) {
    SCOPED_TRACE(c.text);
    const bool found = c.text.find("find-installation") != std::string::npos;
    // Texts without a find-installation step get load-library and find-installation C:\Q added.
    // The unpack step and a cabinet with a file then follow, so the parser's rules on order and on
    // installing something are met.
    const std::string text = c.text + (found ? "" : "step load-library\nstep find-installation C:\\Q\n") + installs;
    ASSERT_TRUE(ParseInstallDescription(text, &d, &fault)) << fault;
    EXPECT_FALSE(NsisDefinitions(d, &nsis, &fault));
    EXPECT_NE(std::string::npos, fault.find(c.fault)) << fault;
  }
}

// The description the build ships: every file it installs has a plain relative path, and the
// new main program is made by the build and carries the manifest the description gives.
TEST(InstallDescription, TheShippedOneInstallsInsideTheInstallationOnly) {
  InstallDescription d;
  std::string fault;
  // The shipped description is read from the test binary's own directory, as the build lays it
  // out.
  ASSERT_TRUE(ReadInstallDescription((std::string(support::OwnBinDirectory()) + "quorvex4.ins").c_str(), &d, &fault)) << fault;
  ASSERT_FALSE(d.files.empty());
  for (const InstallFile& file : d.files) {
    SCOPED_TRACE(file.path);
    // A null from RelativePathFault means the path passed every check on names.
    EXPECT_EQ(nullptr, RelativePathFault(file.path.c_str(), file.path.size()));
  }
  bool mainProgramBuilt = false;
  // At least one file must be both built and exactly BIN\QVP4x.EXE; the comparison is
  // case-sensitive.
  for (const InstallFile& file : d.files) mainProgramBuilt |= file.built && file.path == "BIN\\QVP4x.EXE";
  EXPECT_TRUE(mainProgramBuilt);
  const std::vector<unsigned char> resource = ReadManifestResource((std::string(support::OwnBinDirectory()) + "payload\\QVP4x.EXE").c_str());
  std::string expected;
  // The resource is the manifest strings, each ended by a NUL, with one more NUL ending the list.
  // For A.TXT and B.TXT that is the bytes of "A.TXT", NUL, "B.TXT", NUL, NUL.
  for (const std::string& text : ManifestListOf(d)) expected += text + '\0';
  expected += '\0';
  // The comparison is byte for byte, so an extra or missing NUL fails it.
  EXPECT_EQ(expected, std::string(resource.begin(), resource.end()));
}

}  // namespace
