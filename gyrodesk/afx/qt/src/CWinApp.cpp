#include <afx/CWinApp.h>

#include <algorithm>
#include <filesystem>

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include <afx/Fonts.h>
#include <afx/Resources.h>

int CWinApp::Run() {
    QApplication::exec();
    return ExitInstance();
}

BOOL CWinApp::Enable3dControls() {
    QStyle* style = QStyleFactory::create("Windows");
    if (!style) return FALSE;
    QApplication::setStyle(style);  // the application owns it
    return TRUE;
}

namespace afx {
void InitApplication() { QApplication::setFont(MapTemplateFont("MS Sans Serif", 8)); }
}  // namespace afx

int AfxWinMain(int argc, char** argv) {
    CWinApp* app = AfxGetApp();
    if (!app) return -1;
    // The QApplication lives until AfxWinMain returns. A program that ends with exit() from
    // inside InitInstance leaves it alive (held here) while the runtime's exit handlers run.
    static int qtArgc = argc;
    static QApplication* qt = nullptr;
    qt = new QApplication(qtArgc, argv);
    struct DeleteAtReturn {
        ~DeleteAtReturn() {
            delete qt;
            qt = nullptr;
        }
    } deleteAtReturn;
    if (!app->m_pszAppName) {
        app->m_appName =
            std::filesystem::path(argc > 0 && argv[0] ? argv[0] : "app").filename().string();
        app->m_pszAppName = app->m_appName.c_str();
    }
    // QApplication has taken its own options out of argv and counted the rest in qtArgc.
    app->m_arguments.assign(argv + std::min(qtArgc, 1), argv + qtArgc);
    QApplication::setApplicationName(QString::fromUtf8(app->m_pszAppName));
    afx::InitApplication();
    if (!app->InitInstance()) return app->ExitInstance();
    return app->Run();
}
