/*
 * Starts the application: AfxWinMain names it after the executable's stem when no name is set,
 * keeps the arguments after argv[0], initialises common controls and calls InitInstance, then runs
 * the message loop; ExitInstance's result is returned either way.
 */
#include <afx/CWinApp.h>

#include <filesystem>

#include "WindowState.h"

int CWinApp::Run() {
    afx::win32::RunMessageLoop();
    return ExitInstance();
}

// The system draws its controls with their 3D look itself.
BOOL CWinApp::Enable3dControls() { return TRUE; }

namespace afx {
void InitApplication() { win32::InitCommonControls(); }
}  // namespace afx

int AfxWinMain(int argc, char** argv) {
    CWinApp* app = AfxGetApp();
    if (!app) return -1;
    if (!app->m_pszAppName) {
        // For argv[0] "C:/tools/demo.exe" the name is "demo", with "app" used when there is no
        // argv[0]; m_pszAppName then points into m_appName.
        app->m_appName =
            std::filesystem::path(argc > 0 && argv[0] ? argv[0] : "app").stem().string();
        app->m_pszAppName = app->m_appName.c_str();
    }
    if (argc > 1) app->m_arguments.assign(argv + 1, argv + argc);
    afx::InitApplication();
    if (!app->InitInstance()) return app->ExitInstance();
    return app->Run();
}
