// The launcher's dialog: "&Install", "&Make Disks" or Cancel.
#pragma once

#include "platform/framework.h"

class CLauncherDlg : public plat::CDialog {
 public:
  CLauncherDlg();

  const plat::MessageMap* GetMessageMap() const override;
  int OnInitDialog() override;

  void OnPaint();
  plat::IconHandle OnQueryDragIcon();
  void OnMakeDisks();

  int m_bMakeDisks;
  plat::IconHandle m_hIcon;
};
