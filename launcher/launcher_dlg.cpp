/*
 * Defines the launcher dialog with Install (the default, kIdOk), Make Disks and Cancel, and shows
 * the program icon on the window and when minimised. Make Disks sets m_bMakeDisks and then closes
 * the dialog as OK, so DoModal returns kIdOk for both choices and the caller tells them apart by
 * m_bMakeDisks.
 */
#include "launcher/launcher_dlg.h"

#include "launcher/resource.h"

namespace {
// Dialog 102 as the terminal draws it; Windows shows the resource of that id.
const plat::DialogButton kButtons[] = {
    {IDC_MAKE_DISKS, QVP_TEXT_MAKE_DISKS, false},
    {plat::kIdOk, QVP_TEXT_INSTALL, true},
    {plat::kIdCancel, QVP_TEXT_CANCEL, false},
};
// The button count comes from the array, so adding a button needs no other change here.
const plat::DialogTemplate kLauncherDialog = {IDD_SETUPQVP_DIALOG, QVP_DIALOG_CAPTION, kButtons,
                                              sizeof kButtons / sizeof kButtons[0]};
}  // namespace

CLauncherDlg::CLauncherDlg()
    : plat::CDialog(kLauncherDialog),
      m_bMakeDisks(0),
      m_hIcon(plat::CDialog::LoadProgramIcon(IDR_MAINFRAME)) {}

const plat::MessageMap* CLauncherDlg::GetMessageMap() const {
  static const plat::MessageMapEntry entries[] = {
      plat::OnPaintEntry(&CLauncherDlg::OnPaint),
      plat::OnQueryDragIconEntry(&CLauncherDlg::OnQueryDragIcon),
      plat::OnCommandEntry(IDC_MAKE_DISKS, &CLauncherDlg::OnMakeDisks),
  };
  static const plat::MessageMap map = {plat::CDialog::GetMessageMap(), entries,
                                       sizeof entries / sizeof entries[0]};
  return &map;
}

int CLauncherDlg::OnInitDialog() {
  plat::CDialog::OnInitDialog();
  SetIcon(m_hIcon, true);
  // The same icon serves as both the large and the small icon.
  SetIcon(m_hIcon, false);
  return 1;
}

void CLauncherDlg::OnPaint() {
  if (!IsIconic()) {
    DefaultPaint();
    return;
  }
  // Minimised: the icon, centred in the client area.
  int iconWidth;
  int iconHeight;
  int width;
  int height;
  SystemIconSize(&iconWidth, &iconHeight);
  ClientSize(&width, &height);
  // Adding 1 before halving rounds up: a 32-pixel icon in a client area 37 pixels wide goes at x =
  // (37 - 32 + 1) / 2 = 3.
  PaintIconAt(m_hIcon, (width - iconWidth + 1) / 2, (height - iconHeight + 1) / 2);
}

plat::IconHandle CLauncherDlg::OnQueryDragIcon() { return m_hIcon; }

void CLauncherDlg::OnMakeDisks() {
  m_bMakeDisks = 1;
  // m_bMakeDisks is set before OnOK closes the dialog, so InitInstance reads 1 after DoModal
  // returns kIdOk.
  OnOK();
}
