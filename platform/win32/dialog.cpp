// Modal dialogs from the program's resources, with the message map behind the dialog procedure.
#include <windows.h>
// commctrl.h needs windows.h first.
#include <commctrl.h>

#include <cstring>

#include "platform/framework.h"
#include "platform/process.h"

namespace plat {

namespace {

HWND AsWindow(WindowHandle h) { return reinterpret_cast<HWND>(h); }

// Returning FALSE hands a message to the dialog manager's default handling; TRUE marks it handled.
INT_PTR CALLBACK DialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // lParam is the CDialog pointer DoModal gave DialogBoxParamA; kept in DWLP_USER, it lets later
    // messages find the object, and m_hWnd is set first so OnInitDialog can use the window.
    CDialog* dialog = reinterpret_cast<CDialog*>(lParam);
    SetWindowLongPtrA(window, DWLP_USER, lParam);
    dialog->m_hWnd = reinterpret_cast<WindowHandle>(window);
    return dialog->OnInitDialog();
  }
  CDialog* dialog = reinterpret_cast<CDialog*>(GetWindowLongPtrA(window, DWLP_USER));
  // Messages that arrive before WM_INITDIALOG find no object and get default handling.
  if (dialog == nullptr) return FALSE;
  switch (message) {
    case WM_COMMAND:
      // Only button clicks reach OnButton, with the control's identifier; other notifications fall
      // through to FALSE.
      if (HIWORD(wParam) == BN_CLICKED) {
        dialog->OnButton(LOWORD(wParam));
        return TRUE;
      }
      break;
    case WM_PAINT:
      return dialog->Dispatch(kMsgPaint, 0, 0) ? TRUE : FALSE;
    case WM_HELP:
      // F1: the application's help command, as the framework routes it.
      if (CWinApp* app = CWinApp::Current()) app->Dispatch(kMsgCommand, kNotifyButtonClicked, kIdHelp);
      return TRUE;
    case WM_QUERYDRAGICON:
      // This message's answer is the dialog procedure's own return value.
      return static_cast<INT_PTR>(dialog->DispatchQueryDragIcon());
    default:
      break;
  }
  return FALSE;
}

}  // namespace

// Blocks inside DialogBoxParamA until ::EndDialog runs and returns the value passed there, or -1
// when the dialog cannot be created; m_hWnd is cleared afterwards so IsIconic and the rest see no
// window.
int CDialog::DoModal() {
  m_bEnded = false;
  m_nModalResult = -1;
  const INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(TemplateId()),
                                         nullptr, DialogProcedure, reinterpret_cast<LPARAM>(this));
  m_hWnd = 0;
  return static_cast<int>(result);
}

int CDialog::OnInitDialog() { return TRUE; }

// With no window yet, only the result and the flag are recorded.
void CDialog::EndDialog(int result) {
  m_nModalResult = result;
  m_bEnded = true;
  if (m_hWnd != 0) ::EndDialog(AsWindow(m_hWnd), result);
}

bool CDialog::IsIconic() const { return m_hWnd != 0 && ::IsIconic(AsWindow(m_hWnd)); }

void CDialog::SetIcon(IconHandle icon, bool big) {
  SendMessageA(AsWindow(m_hWnd), WM_SETICON, big ? ICON_BIG : ICON_SMALL,
               static_cast<LPARAM>(icon));
}

void CDialog::PaintIconAt(IconHandle icon, int x, int y) {
  PAINTSTRUCT paint;
  // BeginPaint and EndPaint validate the area to paint; the icon's background is erased before
  // DrawIcon draws over it.
  HDC dc = BeginPaint(AsWindow(m_hWnd), &paint);
  SendMessageA(AsWindow(m_hWnd), WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  DrawIcon(dc, x, y, reinterpret_cast<HICON>(icon));
  EndPaint(AsWindow(m_hWnd), &paint);
}

void CDialog::ClientSize(int* width, int* height) const {
  // Starting at zero, a failed call yields 0 by 0.
  RECT rect = {0, 0, 0, 0};
  GetClientRect(AsWindow(m_hWnd), &rect);
  *width = rect.right - rect.left;
  *height = rect.bottom - rect.top;
}

void CDialog::DefaultPaint() { DefWindowProcA(AsWindow(m_hWnd), WM_PAINT, 0, 0); }

IconHandle CDialog::LoadProgramIcon(unsigned id) {
  return reinterpret_cast<IconHandle>(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id)));
}

void CDialog::SystemIconSize(int* width, int* height) {
  *width = GetSystemMetrics(SM_CXICON);
  *height = GetSystemMetrics(SM_CYICON);
}

void CWinApp::Enable3dControls() { InitCommonControls(); }

void CWinApp::OnHelp() {
  // The application's help file sits beside the program, named after it.
  char path[kPathSize];
  if (!OwnProgramPath(path, sizeof path)) return;
  char* dot = std::strrchr(path, '.');
  // C:\SETUP\SETUP.EXE becomes C:\SETUP\SETUP.HLP; at least four characters from the dot on are
  // needed so that .HLP and its terminator fit in place.
  if (dot == nullptr || std::strlen(path) - (dot - path) < 4) return;
  std::strcpy(dot, ".HLP");
  WinHelpA(GetActiveWindow(), path, HELP_FINDER, 0);
}

}  // namespace plat
