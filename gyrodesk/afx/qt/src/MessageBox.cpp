/*
 * Shows a QMessageBox built from a MessageBox type, with its owner's widget as parent, and maps
 * the chosen button back to an ID value.
 */
#include <afx/MessageBox.h>

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <afx/CWnd.h>

#include "WindowState.h"

int MessageBox(HWND owner, const char* text, const char* caption, UINT type) {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Icon values outside these four show no icon.
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: icon = QMessageBox::Critical; break;
    case MB_ICONQUESTION: icon = QMessageBox::Question; break;
    case MB_ICONEXCLAMATION: icon = QMessageBox::Warning; break;
    case MB_ICONASTERISK: icon = QMessageBox::Information; break;
    default: break;
    }
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    // Only OK/Cancel and Yes/No are mapped; every other type shows a lone OK.
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: buttons = QMessageBox::Ok | QMessageBox::Cancel; break;
    case MB_YESNO: buttons = QMessageBox::Yes | QMessageBox::No; break;
    default: break;
    }
    QWidget* parent = owner ? owner->GetSafeNativeWindow() : nullptr;
    QMessageBox box(icon, QString::fromUtf8(caption ? caption : afx::kDefaultMessageBoxCaption),
                    QString::fromUtf8(text ? text : ""), buttons, parent);
    box.setObjectName("afxMessageBox");
    // Plain text shows markup-like text literally.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    // The box is bracketed by PushModal and PopModal for the length of its exec().
    afx::detail::PushModal(&box);
    const int answer = box.exec();
    afx::detail::PopModal(&box);
    switch (answer) {
    case QMessageBox::Cancel: return IDCANCEL;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    // OK, and any answer not listed above, gives IDOK.
    default: return IDOK;
    }
}

int AfxMessageBox(const char* text, UINT type) {
    // The active window is the owner, and the caption is the default one.
    return MessageBox(GetActiveWindow(), text, nullptr, type);
}
