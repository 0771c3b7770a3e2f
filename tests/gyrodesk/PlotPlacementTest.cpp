// Where the live plot opens beside the dialog: the geometry for screens with room on either
// side, on neither, and none at all; and, on a 1600x900 screen with no window manager, the real
// windows side by side.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include <afx/Testing.h>

#include "ConsoleFixture.h"
#include "PlotLayout.h"
#include "PlotPlacement.h"

namespace gyrotest {
namespace {

using gyrodesk::PlacePlotBeside;

// A rectangle by its corner and size.
constexpr CRect Box(int x, int y, int width, int height) {
    return CRect(x, y, x + width, y + height);
}
bool Contains(const CRect& outer, const CRect& inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}
bool Intersect(const CRect& a, const CRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

struct PlacementCase {
    const char* what;
    CRect screen, dialog;
    std::optional<CRect> plot;
};

const PlacementCase kPlacements[] = {
    {"room on the right", Box(0, 0, 1600, 900), Box(100, 200, 430, 355), Box(542, 200, 700, 420)},
    {"room on the left only", Box(0, 0, 1600, 900), Box(1100, 100, 430, 355),
     Box(388, 100, 700, 420)},
    {"centred on 1600x900: the wider side, narrowed", Box(0, 0, 1600, 900), Box(585, 272, 430, 355),
     Box(1027, 272, 573, 420)},
    {"near the bottom: the top edge moves up", Box(0, 0, 1600, 900), Box(100, 700, 430, 190),
     Box(542, 480, 700, 420)},
    {"a second screen to the right", Box(1920, 0, 1280, 1024), Box(1950, 50, 430, 355),
     Box(2392, 50, 700, 420)},
    {"narrow and tall: below", Box(0, 0, 800, 1200), Box(185, 100, 430, 355),
     Box(100, 467, 700, 420)},
    {"800x600: no room beside", Box(0, 0, 800, 600), Box(185, 123, 430, 355), std::nullopt},
};

TEST(PlotPlacement, BesideTheDialogWhereTheScreenHasRoom) {
    for (const PlacementCase& c : kPlacements) {
        const std::optional<CRect> plot = PlacePlotBeside(
            c.dialog, c.screen, gyrodesk::kDefaultClientWidth, gyrodesk::kDefaultClientHeight);
        ASSERT_EQ(plot.has_value(), c.plot.has_value()) << c.what;
        if (!plot) continue;
        EXPECT_EQ(*plot, *c.plot) << c.what;
        EXPECT_TRUE(Contains(c.screen, *plot)) << c.what;
        EXPECT_FALSE(Intersect(*plot, c.dialog)) << c.what;
    }
}

// Run by ctest on an offscreen screen of 1600x900 (see CMakeLists.txt): the console's own
// windows, as `gyrodesk --plot` opens them with no window manager to place them.
class LivePlotWideScreen : public ConsoleTest {};

TEST_F(LivePlotWideScreen, OpensBesideTheDialogNotOverIt) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->geometry().size(), QSize(1600, 900)) << "run with the 1600x900 screen";
    ASSERT_FALSE(gyrodesk::WindowManagerPlacesWindows());
    Start();
    ASSERT_TRUE(afx::testing::ChooseSystemMenuItem(*dlg, IDM_LIVEPLOT));
    ASSERT_TRUE(PumpUntil([&] { return dlg->LivePlot().IsOpen(); }));
    const QRect dialog = dlg->GetSafeNativeWindow()->frameGeometry();
    const QRect plot = dlg->LivePlot().GetSafeNativeWindow()->frameGeometry();
    EXPECT_FALSE(plot.intersects(dialog))
        << "dialog " << dialog.x() << "," << dialog.y() << " " << dialog.width() << "x"
        << dialog.height() << ", plot " << plot.x() << "," << plot.y() << " " << plot.width() << "x"
        << plot.height();
    EXPECT_TRUE(screen->availableGeometry().contains(plot));
    EXPECT_GE(plot.width(), gyrodesk::kNarrowestPlotBeside);
}

}  // namespace
}  // namespace gyrotest
