// The six manifests the library holds for the older executables that carry none, the version
// table of both product lines, and the knowledge-base files every clean-up removes.
#include "setupext/builtin_manifests.h"

#include "platform/ascii.h"

namespace {

// The runs of files several releases share, as whole sections.
// "\KNOWBASE": 34 files, in every release from 2.0 to 3.
#define QVP_KNOWBASE_SECTION \
    "\\KNOWBASE\0" \
    "QX100.QKB\0" "QX100.QKI\0" "QX110.QKB\0" "QX110.QKI\0" "QX120.QKB\0" "QX120.QKI\0" "QX200.QKB\0" \
    "QX200.QKI\0" "QX210.QKB\0" "QX210.QKI\0" "QX220.QKB\0" "QX220.QKI\0" "QX300.QKB\0" "QX300.QKI\0" \
    "QX310.QKB\0" "QX310.QKI\0" "QX320.QKB\0" "QX320.QKI\0" "QX400.QKB\0" "QX400.QKI\0" "QX410.QKB\0" \
    "QX410.QKI\0" "QX500.QKB\0" "QX500.QKI\0" "QX510.QKB\0" "QX510.QKI\0" "QX600.QKB\0" "QX600.QKI\0" \
    "QX610.QKB\0" "QX610.QKI\0" "QX700.QKB\0" "QX700.QKI\0" "QX800.QKB\0" "QX800.QKI\0"
// "\BIN" of the 2.x releases: 34 files.
#define QVP_V2_BIN_SECTION \
    "\\BIN\0" \
    "QVCORE20.DLL\0" "QVUI20.DLL\0" "QVCOMM20.DLL\0" "QVEDIT20.DLL\0" "QVLAD20.DLL\0" "QVSTL20.DLL\0" \
    "QVFBD20.DLL\0" "QVSIM20.DLL\0" "QVDBG20.DLL\0" "QVPRN20.DLL\0" "QVXREF20.DLL\0" "QVIMP20.DLL\0" \
    "QVEXP20.DLL\0" "QVNET20.DLL\0" "QVSER20.DLL\0" "QVMDM20.DLL\0" "PELMO20.DLL\0" "QVCFG20.EXE\0" \
    "QVDIAG20.EXE\0" "QVUPL20.EXE\0" "QVDNL20.EXE\0" "QVRES20.DLL\0" "QVICON20.DLL\0" "QVFONT20.FON\0" \
    "CTL3D32.DLL\0" "MFC42.DLL\0" "MSVCRT.DLL\0" "QVHELP.DLL\0" "MSVCIRT.DLL\0" "OLEPRO32.DLL\0" \
    "QVGRID20.OCX\0" "QVTREE20.OCX\0" "QVTAB20.OCX\0" "QVCHRT20.OCX\0"
// "\HELP" of the 2.x releases: 4 files.
#define QVP_V2_HELP_SECTION \
    "\\HELP\0" \
    "QVP2.HLP\0" "QVP2.CNT\0" "QVINSTR2.HLP\0" "QVCOMM2.HLP\0"
// "\PROGRAM\BIN" of the 2.x releases: the first 10 of the loaders of release 3.
#define QVP_V2_PROGRAM_BIN_SECTION \
    "\\PROGRAM\\BIN\0" \
    "QXLOAD.EXE\0" "QXLINK.EXE\0" "QXASM.EXE\0" "QXCOMP.EXE\0" "QXMAP.EXE\0" "QXLIB.EXE\0" "QXDUMP.EXE\0" \
    "QXVER.EXE\0" "QXCRC.EXE\0" "QXHEX.EXE\0"

// 90 files: root 3, \BIN 31, \HELP 4, \KNOWBASE 34, \PROGRAM\BIN 18
const char kManifestVersion3[] =
    "QV300.INI\0" "README3.TXT\0" "QVLIC3.TXT\0"
    "\\BIN\0"
    "QVCORE30.DLL\0" "QVUI30.DLL\0" "QVCOMM30.DLL\0" "QVEDIT30.DLL\0" "QVLAD30.DLL\0" "QVSTL30.DLL\0"
    "QVFBD30.DLL\0" "QVSFC30.DLL\0" "QVSIM30.DLL\0" "QVDBG30.DLL\0" "QVPRN30.DLL\0" "QVXREF30.DLL\0"
    "QVIMP30.DLL\0" "QVEXP30.DLL\0" "QVNET30.DLL\0" "QVSER30.DLL\0" "QVMDM30.DLL\0" "QVTCP30.DLL\0"
    "PELMO30.DLL\0" "QVCFG30.EXE\0" "QVDIAG30.EXE\0" "QVUPL30.EXE\0" "QVDNL30.EXE\0" "QVCONV30.EXE\0"
    "QVRES30.DLL\0" "QVICON30.DLL\0" "QVFONT30.FON\0" "CTL3D32.DLL\0" "MFC42.DLL\0" "MSVCRT.DLL\0"
    "QVHELP.DLL\0"
    "\\HELP\0"
    "QVP3.HLP\0" "QVP3.CNT\0" "QVINSTR3.HLP\0" "QVCOMM3.HLP\0"
    QVP_KNOWBASE_SECTION
    "\\PROGRAM\\BIN\0"
    "QXLOAD.EXE\0" "QXLINK.EXE\0" "QXASM.EXE\0" "QXCOMP.EXE\0" "QXMAP.EXE\0" "QXLIB.EXE\0" "QXDUMP.EXE\0"
    "QXVER.EXE\0" "QXCRC.EXE\0" "QXHEX.EXE\0" "QXSREC.EXE\0" "QXBOOT.BIN\0" "QXKERN.BIN\0" "QXRT100.BIN\0"
    "QXRT200.BIN\0" "QXRT300.BIN\0" "QXRT400.BIN\0" "QXRT500.BIN\0"
    ;  // the list ends in the empty string the literal's own zero makes

// 87 files: root 2, \BIN 37, \HELP 4, \KNOWBASE 34, \PROGRAM\BIN 10
const char kManifestVersion22[] =
    "QV200.INI\0" "README22.TXT\0"
    QVP_V2_BIN_SECTION "QVSFC22.DLL\0" "QVTCP22.DLL\0" "QVCONV22.EXE\0"
    QVP_V2_HELP_SECTION
    QVP_KNOWBASE_SECTION
    QVP_V2_PROGRAM_BIN_SECTION
    ;  // the list ends in the empty string the literal's own zero makes

// 84 files: root 2, \BIN 34, \HELP 4, \KNOWBASE 34, \PROGRAM\BIN 10
const char kManifestVersion21[] =
    "QV200.INI\0" "README21.TXT\0"
    QVP_V2_BIN_SECTION
    QVP_V2_HELP_SECTION
    QVP_KNOWBASE_SECTION
    QVP_V2_PROGRAM_BIN_SECTION
    ;  // the list ends in the empty string the literal's own zero makes

// 84 files: root 2, \BIN 34, \HELP 4, \KNOWBASE 34, \PROGRAM\BIN 10
const char kManifestVersion20[] =
    "QV200.INI\0" "README20.TXT\0"
    QVP_V2_BIN_SECTION
    QVP_V2_HELP_SECTION
    QVP_KNOWBASE_SECTION
    QVP_V2_PROGRAM_BIN_SECTION
    ;  // the list ends in the empty string the literal's own zero makes

// 80 files: root 2, \bin 34, \hlp 4, \knowbase 20, \program\bin 20
const char kManifestOldest[] =
    "QUORVX.INI\0" "README.TXT\0"
    "\\bin\0"
    "qvcore.dll\0" "qvui.dll\0" "qvcomm.dll\0" "qvedit.dll\0" "qvlad.dll\0" "qvstl.dll\0" "qvsim.dll\0"
    "qvdbg.dll\0" "qvprn.dll\0" "qvxref.dll\0" "qvimp.dll\0" "qvexp.dll\0" "qvser.dll\0" "pelmo.dll\0"
    "qvcfg.exe\0" "qvdiag.exe\0" "qvupl.exe\0" "qvdnl.exe\0" "qvres.dll\0" "qvicon.dll\0" "qvfont.fon\0"
    "ctl3d32.dll\0" "mfc40.dll\0" "msvcrt40.dll\0" "qvhelp.dll\0" "qvgrid.vbx\0" "qvtree.vbx\0" "qvtab.vbx\0"
    "qvddeml.dll\0" "qvlink.dll\0" "qvconf.dat\0" "qvcolor.dat\0" "qvkeys.dat\0" "qvmsg.dat\0"
    "\\hlp\0"
    "qvp.hlp\0" "qvp.cnt\0" "qvinstr.hlp\0" "qvcomm.hlp\0"
    "\\knowbase\0"
    "qx100.qkb\0" "qx100.qki\0" "qx110.qkb\0" "qx110.qki\0" "qx120.qkb\0" "qx120.qki\0" "qx200.qkb\0"
    "qx200.qki\0" "qx210.qkb\0" "qx210.qki\0" "qx220.qkb\0" "qx220.qki\0" "qx300.qkb\0" "qx300.qki\0"
    "qx310.qkb\0" "qx310.qki\0" "qx320.qkb\0" "qx320.qki\0" "qx400.qkb\0" "qx400.qki\0"
    "\\program\\bin\0"
    "qxload.exe\0" "qxlink.exe\0" "qxasm.exe\0" "qxcomp.exe\0" "qxmap.exe\0" "qxlib.exe\0" "qxdump.exe\0"
    "qxver.exe\0" "qxcrc.exe\0" "qxhex.exe\0" "qxsrec.exe\0" "qxboot.bin\0" "qxkern.bin\0" "qxrt100.bin\0"
    "qxrt200.bin\0" "qxrt300.bin\0" "qxrt400.bin\0" "qxrt500.bin\0" "qxfmt.exe\0" "qxcal.exe\0"
    ;  // the list ends in the empty string the literal's own zero makes

// 35 files: root 2, \bin 20, \help 3, \ddesamp 10
const char kManifestDdeServer[] =
    "QVDDE.INI\0" "DDEREAD.TXT\0"
    "\\bin\0"
    "qvddeml.dll\0" "qvlink.dll\0" "qvcomm.dll\0" "qvser.dll\0" "pelmo.dll\0" "ctl3d32.dll\0" "mfc40.dll\0"
    "msvcrt40.dll\0" "qvmsg.dat\0" "qvconf.dat\0" "qvdde.dll\0" "qvddeitm.dll\0" "qvddecfg.exe\0"
    "qvddemon.exe\0" "qvddelog.dll\0" "qvddetop.dat\0" "qvddesrv.dat\0" "qvddestr.dll\0" "qvddenet.dll\0"
    "qvddeopc.dll\0"
    "\\help\0"
    "qvdde.hlp\0" "qvdde.cnt\0" "ddeitems.hlp\0"
    "\\ddesamp\0"
    "ddedemo.xls\0" "ddetrend.xls\0" "ddealarm.xls\0" "ddedemo.doc\0" "ddepoke.xls\0" "ddeexec.xls\0"
    "ddedemo.mdb\0" "ddevb.frm\0" "ddevb.mak\0" "readme.dde\0"
    ;  // the list ends in the empty string the literal's own zero makes

}  // namespace

const VersionCell kVersionTable[kProductLines][kVersions] = {
    {{"QVPROG.EXE", "Quorvex Programming", nullptr},
     {"QVP20.EXE", "Quorvex32 Programming 2.0", nullptr},
     {"QVP21.EXE", "Quorvex32 Programming 2.1", nullptr},
     {"QVP22.EXE", "Quorvex32 Programming 2.2", nullptr},
     {"QVP3x.EXE", "Quorvex32 Programming 3", nullptr},
     {"QVP4x.EXE", "Quorvex32 Programming 4", "33025,QVP4x.EXE"}},
    {{"QVPOEM.EXE", "Quorvex Programming OEM", nullptr},
     {"QVPOEM20.EXE", "QVP 2.0 OEM Edition", nullptr},
     {"QVPOEM21.EXE", "QVP 2.1 OEM Edition", nullptr},
     {"QVPOEM22.EXE", "QVP 2.2 OEM Edition", nullptr},
     {"QVPOEM3x.EXE", "QVP 3 OEM Edition", nullptr},
     {"QVPOEM4x.EXE", "QVP 4 OEM Edition", "33281,QVPOEM4x.EXE"}},
};

const char kDdeServerExecutable[] = "QVDDE.EXE";

// Manifest n serves the main executables of version index 5 - n; the last one the DDE server.
const BuiltInManifest kBuiltInManifests[kBuiltInManifestCount] = {
    {1, kManifestVersion3, sizeof kManifestVersion3},   {2, kManifestVersion22, sizeof kManifestVersion22},
    {3, kManifestVersion21, sizeof kManifestVersion21}, {4, kManifestVersion20, sizeof kManifestVersion20},
    {5, kManifestOldest, sizeof kManifestOldest},       {6, kManifestDdeServer, sizeof kManifestDdeServer},
};

const char* const kKnowledgeBaseFiles[kKnowledgeBaseFileCount] = {"QVINDEX.BHX", "QVTOPICS.BHX", "QVWORDS.BHX"};

const BuiltInManifest* FindBuiltInManifest(const char* exeName) {
  if (exeName == nullptr) return nullptr;
  for (int index = 0; index < kCurrentVersion; ++index) {
    for (int line = 0; line < kProductLines; ++line) {
      if (plat::EqualIgnoringCase(exeName, kVersionTable[line][index].mainExecutable)) {
        return &kBuiltInManifests[kCurrentVersion - 1 - index];
      }
    }
  }
  return plat::EqualIgnoringCase(exeName, kDdeServerExecutable) ? &kBuiltInManifests[kBuiltInManifestCount - 1]
                                                                  : nullptr;
}
