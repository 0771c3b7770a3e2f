#include "PlotPlacement.h"

#include <algorithm>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "PlotWindowPlace.h"

#if GYRODESK_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#endif

namespace gyrodesk {

std::optional<QRect> PlacePlotBeside(const QRect& dialog, const QRect& area, QSize size) {
    size = size.boundedTo(area.size());
    const auto alignedTop = [&](int height) {
        return std::clamp(dialog.top(), area.top(), area.bottom() + 1 - height);
    };
    const int rightRoom = area.right() - dialog.right() - kPlotGap;
    const int leftRoom = dialog.left() - kPlotGap - area.left();
    const auto right = [&](int width) {
        return QRect(dialog.right() + 1 + kPlotGap, alignedTop(size.height()), width,
                     size.height());
    };
    const auto left = [&](int width) {
        return QRect(dialog.left() - kPlotGap - width, alignedTop(size.height()), width,
                     size.height());
    };
    if (rightRoom >= size.width()) return right(size.width());
    if (leftRoom >= size.width()) return left(size.width());
    if (std::max(rightRoom, leftRoom) >= kNarrowestPlotBeside)
        return rightRoom >= leftRoom ? right(rightRoom) : left(leftRoom);

    const int x = std::clamp(dialog.left(), area.left(), area.right() + 1 - size.width());
    if (area.bottom() - dialog.bottom() - kPlotGap >= size.height())
        return QRect(x, dialog.bottom() + 1 + kPlotGap, size.width(), size.height());
    if (dialog.top() - kPlotGap - area.top() >= size.height())
        return QRect(x, dialog.top() - kPlotGap - size.height(), size.width(), size.height());
    return std::nullopt;
}

bool WindowManagerPlacesWindows() {
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith("wayland")) return true;
    if (platform != "xcb") return false;
#if GYRODESK_HAVE_XCB
    // A window manager that follows the window-manager hints names its check window on the
    // root window (_NET_SUPPORTING_WM_CHECK); on a bare X server nothing does.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return true;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    static constexpr char kName[] = "_NET_SUPPORTING_WM_CHECK";
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof kName - 1, kName),
                              nullptr),
        &std::free);
    if (!screen || !atom || atom->atom == XCB_ATOM_NONE) return false;
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> property(
        xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 0, screen->root, atom->atom, XCB_ATOM_WINDOW, 0, 1),
            nullptr),
        &std::free);
    return property && xcb_get_property_value_length(property.get()) > 0;
#else
    return true;
#endif
}

// Beside the owner where the screen has room; else on its right, kept on the screen (over
// part of the owner when the screen is too small for both).
CRect PlotWindowPlace(CWnd* owner, int width, int height) {
    if (WindowManagerPlacesWindows()) return CRect(CW_USEDEFAULT, 0, CW_USEDEFAULT + width, height);
    const QSize size(width, height);
    QWidget* ownerWidget = owner ? owner->GetSafeNativeWindow() : nullptr;
    QScreen* screen = ownerWidget ? ownerWidget->screen() : QGuiApplication::primaryScreen();
    const QRect dialog = ownerWidget ? ownerWidget->frameGeometry() : QRect();
    QRect place(dialog.right() + 1 + kPlotGap, dialog.top(), size.width(), size.height());
    if (screen) {
        const QRect area = screen->availableGeometry();
        if (const auto beside = PlacePlotBeside(dialog, area, size)) {
            place = *beside;
        } else {
            place.moveLeft(
                std::max(area.left(), std::min(place.left(), area.right() + 1 - size.width())));
            place.moveTop(
                std::max(area.top(), std::min(place.top(), area.bottom() + 1 - size.height())));
        }
    }
    return CRect(place.left(), place.top(), place.right() + 1, place.bottom() + 1);
}

}  // namespace gyrodesk
