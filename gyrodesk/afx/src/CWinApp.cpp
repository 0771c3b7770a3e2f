// What every backend's application object shares.
#include <afx/CWinApp.h>

#include <afx/Resources.h>

namespace {
// The application object, set by the most recent constructor.
CWinApp* theApp = nullptr;
}

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
    ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

// Constructed during static initialisation; touches nothing of the toolkit.
CWinApp::CWinApp(const char* appName) {
    if (appName) m_appName = appName;
    m_pszAppName = appName ? m_appName.c_str() : nullptr;
    theApp = this;
}

// Cleared only if this is still the registered object, so destroying an older object leaves a
// newer registration in place.
CWinApp::~CWinApp() {
    if (theApp == this) theApp = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return 0; }

void CWinApp::LoadStdProfileSettings(UINT) {}

HICON CWinApp::LoadIcon(UINT id) const { return afx::LoadIconResource(id); }

void CWinApp::OnHelp() {}

CWinApp* AfxGetApp() { return theApp; }

// Null before any CWinApp exists and after it is destroyed.
CWnd* AfxGetMainWnd() { return theApp ? theApp->m_pMainWnd : nullptr; }
