// A small application/dialog framework in the style the launcher is written against: an
// application object whose InitInstance is the program's life, modal dialogs from a resource
// template, and message maps from messages and control ids to handlers. On Windows the dialog is
// a real one from the program's resources; on Linux it is drawn in the terminal.
#pragma once

#include <cstdint>

#include "platform/path_size.h"

namespace plat {

using IconHandle = std::uintptr_t;
using WindowHandle = std::uintptr_t;

// Message and notification numbers, as Windows numbers them.
enum : unsigned {
  kMsgPaint = 0x000F,
  kMsgQueryDragIcon = 0x0037,
  kMsgCommand = 0x0111,
  kNotifyButtonClicked = 0,
};

enum : int { kIdOk = 1, kIdCancel = 2, kIdHelp = 0xE146 };

// AfxMessageBox styles the launcher uses.
enum : unsigned { kMbOk = 0x0, kMbIconStop = 0x10, kMbIconInformation = 0x40 };

class CCmdTarget;

struct MessageMapEntry {
  unsigned message;  // kMsgPaint, kMsgQueryDragIcon or kMsgCommand
  unsigned code;     // notification code for kMsgCommand
  int id;            // control or command id for kMsgCommand
  void (CCmdTarget::*handler)();
  IconHandle (CCmdTarget::*iconHandler)();
};

struct MessageMap {
  const MessageMap* base;
  const MessageMapEntry* entries;
  unsigned count;
};

template <class T>
MessageMapEntry OnPaintEntry(void (T::*handler)()) {
  return {kMsgPaint, 0, 0, static_cast<void (CCmdTarget::*)()>(handler), nullptr};
}
template <class T>
MessageMapEntry OnQueryDragIconEntry(IconHandle (T::*handler)()) {
  return {kMsgQueryDragIcon, 0, 0, nullptr, static_cast<IconHandle (CCmdTarget::*)()>(handler)};
}
template <class T>
MessageMapEntry OnCommandEntry(int id, void (T::*handler)()) {
  return {kMsgCommand, kNotifyButtonClicked, id, static_cast<void (CCmdTarget::*)()>(handler),
          nullptr};
}

class CCmdTarget {
 public:
  virtual ~CCmdTarget() = default;
  virtual const MessageMap* GetMessageMap() const;
  // Runs the handler mapped to the message (and for commands, the id); false when none is.
  bool Dispatch(unsigned message, unsigned code, int id);
  // The drag-icon handler's answer, or 0 when none is mapped.
  IconHandle DispatchQueryDragIcon();

 private:
  const MessageMapEntry* FindEntry(unsigned message, unsigned code, int id) const;
};

class CWinApp : public CCmdTarget {
 public:
  // With no name, the program's file name without its extension names the application.
  explicit CWinApp(const char* appName = nullptr);
  ~CWinApp() override;

  virtual int InitInstance();

  // The application's name: the caption of every framework message box.
  const char* AppName() const;
  // Default help command handler: opens the application's help file, where it has one.
  void OnHelp();

  static CWinApp* Current();

 protected:
  // The three-dimensional look for dialog controls.
  void Enable3dControls();

 private:
  const char* m_pszAppName;
  mutable char m_appNameBuffer[kPathSize];
};

// A message box captioned with the application's name.
int AfxMessageBox(const char* text, unsigned type);

// A dialog as the program describes it: on Windows the template of that id in the program's
// resources is shown; the terminal draws the caption and the buttons given here.
struct DialogButton {
  int id;
  const char* text;  // with '&' before the key letter
  bool isDefault;
};
struct DialogTemplate {
  unsigned id;
  const char* caption;
  const DialogButton* buttons;
  unsigned buttonCount;
};

class CDialog : public CCmdTarget {
 public:
  explicit CDialog(const DialogTemplate& layout);
  ~CDialog() override;

  // kIdOk, kIdCancel, or -1 when the dialog could not be created.
  virtual int DoModal();
  virtual int OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();

  void EndDialog(int result);
  // Handles a button press the way the dialog's window procedure does.
  void OnButton(int id);

  WindowHandle Handle() const { return m_hWnd; }
  bool IsIconic() const;
  void SetIcon(IconHandle icon, bool big);
  // Painting for a minimised dialog: erase the icon's background, draw the icon at x, y.
  void PaintIconAt(IconHandle icon, int x, int y);
  void ClientSize(int* width, int* height) const;
  void DefaultPaint();

  // Loads an icon from the program's own resources.
  static IconHandle LoadProgramIcon(unsigned id);
  static void SystemIconSize(int* width, int* height);

  unsigned TemplateId() const { return m_layout->id; }
  const DialogTemplate& Layout() const { return *m_layout; }

  // Set by the platform while the dialog runs.
  WindowHandle m_hWnd = 0;
  int m_nModalResult = -1;
  bool m_bEnded = false;

 private:
  const DialogTemplate* m_layout;
};

}  // namespace plat
