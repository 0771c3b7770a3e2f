// The toolkit under this build of the window layer: Qt 6 Widgets. A window of the layer is a
// QWidget; CDC paints with a QPainter.
#pragma once

#define AFX_QT 1

class QWidget;
class QPainter;

namespace afx {
using NativeWindow = QWidget*;
}
