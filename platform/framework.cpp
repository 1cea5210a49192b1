// The platform-neutral half of the framework: message maps, the application object, button
// handling. The window side lives in each back end's dialog file.
#include "platform/framework.h"

#include <cstdio>
#include <cstring>

#include "platform/process.h"
#include "platform/ui.h"

namespace plat {

namespace {
// The most recently constructed application; the destructor clears it only while it still points
// at the object being destroyed, so an older application's destruction never drops a newer one.
CWinApp* g_currentApp = nullptr;

// An empty map with no base, so FindEntry's walk ends at once for a target whose class does not
// replace GetMessageMap.
const MessageMap kNoMessages = {nullptr, nullptr, 0};
}  // namespace

const MessageMap* CCmdTarget::GetMessageMap() const { return &kNoMessages; }

const MessageMapEntry* CCmdTarget::FindEntry(unsigned message, unsigned code, int id) const {
  // Walks from the most derived map through the base links and returns the first match, so a
  // derived class's entry hides a base entry for the same message; only commands also need the
  // notification code and id to match.
  for (const MessageMap* map = GetMessageMap(); map != nullptr; map = map->base) {
    for (unsigned i = 0; i < map->count; ++i) {
      const MessageMapEntry& e = map->entries[i];
      if (e.message != message) continue;
      if (message == kMsgCommand && (e.code != code || e.id != id)) continue;
      return &e;
    }
  }
  return nullptr;
}

bool CCmdTarget::Dispatch(unsigned message, unsigned code, int id) {
  const MessageMapEntry* e = FindEntry(message, code, id);
  // An entry found with a null handler counts as unhandled: Dispatch(kMsgQueryDragIcon, ...) finds
  // an icon entry, whose plain handler is null, and returns false.
  if (e == nullptr || e->handler == nullptr) return false;
  (this->*(e->handler))();
  return true;
}

IconHandle CCmdTarget::DispatchQueryDragIcon() {
  const MessageMapEntry* e = FindEntry(kMsgQueryDragIcon, 0, 0);
  if (e == nullptr || e->iconHandler == nullptr) return 0;
  return (this->*(e->iconHandler))();
}

CWinApp::CWinApp(const char* appName) : m_pszAppName(appName), m_appNameBuffer{} {
  g_currentApp = this;
}

CWinApp::~CWinApp() {
  if (g_currentApp == this) g_currentApp = nullptr;
}

CWinApp* CWinApp::Current() { return g_currentApp; }

int CWinApp::InitInstance() { return 1; }

const char* CWinApp::AppName() const {
  if (m_pszAppName != nullptr) return m_pszAppName;
  // The name is worked out on first use and cached in the mutable buffer; a failed path lookup
  // returns "" uncached, so the next call tries again. "C:\\apps\\tool.v2.exe" gives base
  // "tool.v2.exe", cut at its last dot to "tool.v2".
  if (m_appNameBuffer[0] == '\0') {
    char path[kPathSize];
    if (!OwnProgramPath(path, sizeof path)) return "";
    const char* base = path;
    for (const char* p = path; *p != '\0'; ++p) {
      if (*p == '\\' || *p == '/') base = p + 1;
    }
    std::snprintf(m_appNameBuffer, sizeof m_appNameBuffer, "%s", base);
    char* dot = std::strrchr(m_appNameBuffer, '.');
    if (dot != nullptr) *dot = '\0';
  }
  return m_appNameBuffer;
}

int AfxMessageBox(const char* text, unsigned type) {
  const CWinApp* app = CWinApp::Current();
  const char* caption = app != nullptr ? app->AppName() : "";
  // Only the icon bits are looked at; any other icon value shows none, and the answer is kIdOk
  // whatever the style.
  const unsigned icon = type & 0xF0;
  ShowMessageBox(text, caption,
                 icon == kMbIconStop          ? MessageIcon::kStop
                 : icon == kMbIconInformation ? MessageIcon::kInformation
                                              : MessageIcon::kNone);
  return kIdOk;
}

void CDialog::OnButton(int id) {
  if (id == kIdOk) {
    OnOK();
  } else if (id == kIdCancel) {
    OnCancel();
  } else {
    // Any other button goes through the message map as a button-click command; an id with no entry
    // is ignored.
    Dispatch(kMsgCommand, kNotifyButtonClicked, id);
  }
}

CDialog::CDialog(const DialogTemplate& layout) : m_layout(&layout) {}

CDialog::~CDialog() = default;

void CDialog::OnOK() { EndDialog(kIdOk); }

void CDialog::OnCancel() { EndDialog(kIdCancel); }

}  // namespace plat
