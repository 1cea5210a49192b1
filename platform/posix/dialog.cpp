// The dialog drawn in the terminal. Keys: Enter for the default button, Escape for Cancel, and
// each button's key letter (the one marked with '&', else its first letter).
#include <cctype>
#include <cstdio>
#include <string>

#include "platform/ascii.h"
#include "platform/framework.h"
#include "platform/posix/terminal.h"

namespace plat {

namespace {

// Returns the upper-cased character after an '&' that is followed by neither the end nor another
// '&', otherwise the upper-cased first character; e.g. "&Make Disks" gives 'M' and "Cancel" gives
// 'C'.
char KeyLetter(const char* text) {
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == '&' && p[1] != '\0' && p[1] != '&') return AsciiUpper(p[1]);
  }
  return AsciiUpper(text[0]);
}

// "&Make Disks" shown as "(M)ake Disks" on the button, as "Make Disks" in the key help.
std::string ShownText(const char* text, bool markKey = true) {
  std::string out;
  for (const char* p = text; *p != '\0'; ++p) {
    // A trailing '&' has no character after it, so it is copied as it stands.
    if (*p == '&' && p[1] != '\0') {
      ++p;
      out += markKey ? std::string("(") + *p + ")" : std::string(1, *p);
    } else {
      out += *p;
    }
  }
  return out;
}

void Draw(const DialogTemplate& t) {
  std::string buttons;
  for (unsigned i = 0; i < t.buttonCount; ++i) {
    const DialogButton& b = t.buttons[i];
    buttons += b.isDefault ? "  <[ " : "   [ ";
    buttons += ShownText(b.text);
    buttons += b.isDefault ? " ]>" : " ] ";
  }
  const std::string title = std::string("[ ") + t.caption + " ]";
  // Inner width is the button row plus 4, or the title plus 8 if that is wider; e.g. a lone
  // default "OK" is "  <[ OK ]>" (10 wide, so 14), but the title "[ Setup ]" (9) needs 17.
  size_t width = buttons.size() + 4;
  if (title.size() + 8 > width) width = title.size() + 8;
  const std::string rule(width, '-');
  // The dashes after the title number width - title - 1, so with the leading '-' the top line is
  // exactly width between its corners and lines up with the rows below.
  std::printf("\n+-%s%s+\n", title.c_str(), std::string(width - title.size() - 1, '-').c_str());
  std::printf("|%s|\n", std::string(width, ' ').c_str());
  std::printf("|%s%s|\n", buttons.c_str(), std::string(width - buttons.size(), ' ').c_str());
  std::printf("|%s|\n", std::string(width, ' ').c_str());
  std::printf("+%s+\n", rule.c_str());
  std::string help;
  for (unsigned i = 0; i < t.buttonCount; ++i) {
    const DialogButton& b = t.buttons[i];
    help += help.empty() ? "" : ", ";
    help += KeyLetter(b.text);
    if (b.isDefault) help += " or Enter";
    if (b.id == kIdCancel) help += " or Esc";
    help += ": " + ShownText(b.text, false);
  }
  std::printf("Keys: %s\n", help.c_str());
  std::fflush(stdout);
}

}  // namespace

int CDialog::DoModal() {
  const DialogTemplate* t = &Layout();
  // With no buttons, no key could end the loop, so it returns -1 at once.
  if (t->buttonCount == 0) return -1;
  // The template id stands in as the window handle while the dialog runs; it is set back to 0
  // before returning.
  m_hWnd = static_cast<WindowHandle>(t->id);
  // These are reset here so that an EndDialog from an earlier run does not end this one at once.
  m_bEnded = false;
  m_nModalResult = -1;
  OnInitDialog();
  Draw(*t);
  while (!m_bEnded) {
    const int key = posix::ReadDialogKey();
    int id = 0;
    // kKeyEnd or Escape (27) always sends kIdCancel, whether or not a button carries that id.
    if (key == posix::kKeyEnd || key == 27) {
      id = kIdCancel;
    } else if (key == '\r' || key == '\n') {
      // If several buttons are the default, the last one wins; if none is, Enter does nothing.
      for (unsigned i = 0; i < t->buttonCount; ++i) {
        if (t->buttons[i].isDefault) id = t->buttons[i].id;
      }
    } else if (key >= 0) {
      // If two buttons share a key letter, the later one wins.
      for (unsigned i = 0; i < t->buttonCount; ++i) {
        if (KeyLetter(t->buttons[i].text) == AsciiUpper(key)) id = t->buttons[i].id;
      }
    }
    // OnButton decides what happens; the loop ends only once EndDialog has run, and its result is
    // what this returns.
    if (id != 0) OnButton(id);
  }
  m_hWnd = 0;
  return m_nModalResult;
}

int CDialog::OnInitDialog() { return 1; }

void CDialog::EndDialog(int result) {
  m_nModalResult = result;
  m_bEnded = true;
}

// A terminal dialog is never minimised and has no icon to draw.
bool CDialog::IsIconic() const { return false; }
void CDialog::SetIcon(IconHandle, bool) {}
void CDialog::PaintIconAt(IconHandle, int, int) {}
void CDialog::ClientSize(int* width, int* height) const {
  *width = 0;
  *height = 0;
}
void CDialog::DefaultPaint() {}

// The resource id itself serves as the handle.
IconHandle CDialog::LoadProgramIcon(unsigned id) { return static_cast<IconHandle>(id); }

void CDialog::SystemIconSize(int* width, int* height) {
  *width = 32;
  *height = 32;
}

void CWinApp::Enable3dControls() {}

// Help has no terminal form; a call does nothing.
void CWinApp::OnHelp() {}

}  // namespace plat
