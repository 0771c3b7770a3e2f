// Whether a window manager places new windows, on Qt's platforms.
#include "PlotPlacement.h"

#include <QGuiApplication>

#if GYRODESK_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#endif

namespace gyrodesk {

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

}  // namespace gyrodesk
