// Resource ids and the dialog's texts, shared by the resource script and the terminal dialog.
#pragma once

#define IDD_SETUPQVP_DIALOG 102
#define IDB_SETUP_PICTURE 120
#define IDR_MAINFRAME 128
#define IDI_LOGO 133
#define IDC_MAKE_DISKS 3

#define QVP_DIALOG_CAPTION "Setup Quorvex32-Programming"
#define QVP_TEXT_MAKE_DISKS "&Make Disks"
#define QVP_TEXT_INSTALL "&Install"
#define QVP_TEXT_CANCEL "Cancel"
