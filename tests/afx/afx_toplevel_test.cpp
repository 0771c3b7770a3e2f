// Modeless top-level windows of one's own (CWnd::CreateEx): painting at any size, the close
// box, an owner's modal loop, the owner taking them along, posted messages and bringing one to
// the front.
#include <functional>

#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <afx/Testing.h>

#include "AfxTestDialog.h"
#include "ModalDriver.h"

using namespace afxtest;

namespace {

// A window that fills its client area with one colour and records its messages.
class ColourWnd : public CWnd {
public:
    // Destroying in the destructor means a test that ends with the window open leaves no widget
    // behind.
    ~ColourWnd() override { DestroyWindow(); }
    std::vector<std::string> events;
    int paints = 0;
    // The client size OnPaint saw last, checked against the rendered size.
    QSize paintedSize;
    // When set, OnClose records the close but skips the default handling, so the window stays.
    bool keepOnClose = false;

    using CWnd::SendMessage;

protected:
    void OnPaint() {
        CPaintDC dc(this);
        ++paints;
        CRect client;
        GetClientRect(&client);
        paintedSize = QSize(client.Width(), client.Height());
        dc.FillSolidRect(client, RGB(0, 128, 128));  // Qt::darkCyan
    }
    void OnClose() {
        events.push_back("close");
        // The default handling destroys the window, which the tests see as "destroy" after
        // "close".
        if (!keepOnClose) CWnd::OnClose();
    }
    void OnDestroy() { events.push_back("destroy"); }
    void OnTimer(UINT id) { events.push_back("timer " + std::to_string(id)); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ColourWnd, CWnd)
    ON_WM_PAINT()
    ON_WM_CLOSE()
    ON_WM_DESTROY()
    ON_WM_TIMER()
END_MESSAGE_MAP()

constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_VISIBLE;

// Counts the mouse presses that reach a widget.
struct PressCounter : QObject {
    int presses = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonPress) ++presses;
        // Returning false lets every press carry on to the widget.
        return false;
    }
};

}  // namespace

TEST_F(AfxTest, TopLevelWindowPaintsItsClientAreaAtEverySize) {
    ColourWnd wnd;
    ASSERT_TRUE(wnd.CreateEx("Colours", kStyle, CRect(40, 30, 340, 230)));
    // CreateEx refuses while the object already has a window.
    EXPECT_FALSE(wnd.CreateEx("Again", kStyle, CRect(0, 0, 10, 10))) << "the window exists";
    QWidget* widget = wnd.GetSafeNativeWindow();
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(widget->isWindow());
    EXPECT_TRUE(wnd.IsWindowVisible());
    CString title;
    wnd.GetWindowText(title);
    EXPECT_EQ(std::string(title), "Colours");

    // Wider and taller shapes check that painting follows the client size, not the size the window
    // was created at.
    for (const QSize size : {QSize(300, 200), QSize(520, 140), QSize(90, 310)}) {
        afx::testing::SetClientSize(wnd, size.width(), size.height());
        const QImage image = afx::testing::Render(wnd);
        ASSERT_EQ(image.size(), size);
        EXPECT_EQ(wnd.paintedSize, size);
        // Checking opposite corners shows that the fill reached the whole client area.
        for (const QPoint at : {QPoint(0, 0), QPoint(size.width() - 1, size.height() - 1)})
            EXPECT_EQ(image.pixelColor(at), QColor(Qt::darkCyan))
                << size.width() << "x" << size.height();
    }
    EXPECT_TRUE(wnd.DestroyWindow());
    // DestroyWindow destroys the window directly, so no "close" is recorded.
    EXPECT_EQ(wnd.events, (std::vector<std::string>{"destroy"}));
    EXPECT_EQ(wnd.GetSafeNativeWindow(), nullptr);
    // A second DestroyWindow has no window to destroy and returns false.
    EXPECT_FALSE(wnd.DestroyWindow());
}

TEST_F(AfxTest, TopLevelWindowClosesAsItsCloseHandlerDecidesAndOpensAgain) {
    ColourWnd wnd;
    ASSERT_TRUE(wnd.CreateEx("Colours", kStyle, CRect(0, 0, 200, 100)));

    wnd.keepOnClose = true;
    // Closing the native widget goes through OnClose, as the close box does.
    wnd.GetSafeNativeWindow()->close();  // the close box
    EXPECT_EQ(wnd.events, (std::vector<std::string>{"close"}));
    EXPECT_TRUE(wnd.IsWindowVisible()) << "its handler kept it";

    wnd.keepOnClose = false;
    // QPointer becomes null once the widget is deleted, which the wait below relies on.
    QPointer<QWidget> first = wnd.GetSafeNativeWindow();
    first->close();
    EXPECT_EQ(wnd.events, (std::vector<std::string>{"close", "close", "destroy"}));
    EXPECT_EQ(wnd.GetSafeNativeWindow(), nullptr);
    EXPECT_TRUE(WaitUntil([&] { return first.isNull(); }))
        << "the widget goes once its event returned";

    // The same object can create a window again once the old one is destroyed.
    ASSERT_TRUE(wnd.CreateEx("Colours", kStyle, CRect(0, 0, 200, 100)));
    EXPECT_TRUE(wnd.IsWindowVisible());
    EXPECT_EQ(afx::testing::Render(wnd).pixelColor(5, 5), QColor(Qt::darkCyan));
}

TEST_F(AfxTest, OwnedWindowTakesInputWhileItsOwnerRunsModallyAndGoesWithIt) {
    RecordingDialog dlg;
    ColourWnd owned;
    ColourWnd unowned;
    PressCounter ownedPresses;
    PressCounter unownedPresses;
    RunModal(dlg, [&](CDialog& d) {
        // The dialog is passed as the owner.
        ASSERT_TRUE(owned.CreateEx("Owned", kStyle, CRect(0, 0, 200, 100), &d));
        ASSERT_TRUE(unowned.CreateEx("Unowned", kStyle, CRect(300, 0, 500, 100)));
        owned.GetSafeNativeWindow()->installEventFilter(&ownedPresses);
        unowned.GetSafeNativeWindow()->installEventFilter(&unownedPresses);
        // Clicks through the window system, which holds back input from windows that a modal
        // window blocks.
        QTest::mouseClick(owned.GetSafeNativeWindow()->windowHandle(), Qt::LeftButton, {},
                          QPoint(20, 20));
        QTest::mouseClick(unowned.GetSafeNativeWindow()->windowHandle(), Qt::LeftButton, {},
                          QPoint(20, 20));
        EXPECT_EQ(ownedPresses.presses, 1) << "the owner's modal loop lets the user work in it";
        EXPECT_EQ(unownedPresses.presses, 0) << "an unowned window is blocked (the check works)";
        d.EndDialog(IDCANCEL);
    });
    // The unowned window survives the dialog and is destroyed by its destructor when the test
    // ends.
    EXPECT_EQ(owned.GetSafeNativeWindow(), nullptr) << "destroyed with its owner's window";
    EXPECT_EQ(owned.events, (std::vector<std::string>{"destroy"}));
    EXPECT_NE(unowned.GetSafeNativeWindow(), nullptr);
}

TEST_F(AfxTest, PostedMessageArrivesLaterAndNotAfterTheWindowWent) {
    ColourWnd wnd;
    ASSERT_TRUE(wnd.CreateEx("Colours", kStyle, CRect(0, 0, 200, 100)));
    // The second argument arrives as the id that OnTimer records.
    EXPECT_TRUE(wnd.PostMessage(WM_TIMER, 7));
    EXPECT_TRUE(wnd.events.empty()) << "queued, not sent";
    EXPECT_TRUE(WaitUntil([&] { return !wnd.events.empty(); }));
    EXPECT_EQ(wnd.events, (std::vector<std::string>{"timer 7"}));

    EXPECT_TRUE(wnd.PostMessage(WM_TIMER, 8));
    wnd.DestroyWindow();
    Pump(50);
    // The message posted before DestroyWindow is dropped; only "destroy" follows "timer 7".
    EXPECT_EQ(wnd.events, (std::vector<std::string>{"timer 7", "destroy"}));
    EXPECT_FALSE(wnd.PostMessage(WM_TIMER, 9)) << "no window";
}

TEST_F(AfxTest, SetForegroundWindowRestoresAMinimisedWindow) {
    ColourWnd wnd;
    ASSERT_TRUE(wnd.CreateEx("Colours", kStyle, CRect(0, 0, 200, 100)));
    wnd.ShowWindow(SW_MINIMIZE);
    ASSERT_TRUE(WaitUntil([&] { return wnd.IsIconic() != FALSE; }));
    EXPECT_TRUE(wnd.SetForegroundWindow());
    EXPECT_TRUE(WaitUntil([&] { return !wnd.IsIconic(); }));
    EXPECT_TRUE(wnd.IsWindowVisible());
}

namespace {

// A window whose paint is the test's own.
class DrawingWnd : public CWnd {
public:
    ~DrawingWnd() override { DestroyWindow(); }
    // Called with the paint DC on each paint; while empty, painting draws nothing.
    std::function<void(CDC&)> draw;

protected:
    void OnPaint() {
        CPaintDC dc(this);
        if (draw) draw(dc);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(DrawingWnd, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

bool Dark(const QColor& c) { return c.red() + c.green() + c.blue() < 3 * 128; }

}  // namespace

// The drawing calls a paint DC offers: a one-pixel line covers its row alone, shapes are outlined
// with the pen inside their rectangles and filled with the brush, clipping holds until RestoreDC,
// and text lands where its format puts it.
TEST_F(AfxTest, PaintDcDrawsLinesShapesClippedFillsAndText) {
    DrawingWnd wnd;
    int textWidth = 0;
    wnd.draw = [&](CDC& dc) {
        dc.FillSolidRect(CRect(0, 0, 200, 150), RGB(255, 255, 255));
        const CPen red(PS_SOLID, 1, RGB(255, 0, 0));
        dc.SelectObject(&red);
        dc.MoveTo(10, 20);
        // The one-pixel line lies on row 20 from x 10 towards x 60; the checks read row 20 and the
        // rows on either side.
        dc.LineTo(60, 20);

        const CPen blue(PS_SOLID, 1, RGB(0, 0, 255));
        const CBrush green(RGB(0, 255, 0));
        dc.SelectObject(&blue);
        dc.SelectObject(&green);
        // The right and bottom edges are exclusive: the outline lands in columns 70 and 109, and
        // column 110 stays white.
        dc.Rectangle(CRect(70, 10, 110, 40));

        const CBrush black(RGB(0, 0, 0));
        dc.SelectObject(&black);
        // With no pen, the ellipse is fill alone, so its middle reads pure black.
        dc.SelectStockObject(NULL_PEN);
        dc.Ellipse(CRect(120, 10, 160, 50));
        const CBrush yellow(RGB(255, 255, 0));
        dc.SelectObject(&yellow);
        const POINT triangle[] = {{170, 60}, {199, 60}, {170, 99}};
        dc.Polygon(triangle, 3);

        dc.SaveDC();
        // Only x below 50 stays drawable, so the fill below is magenta at x 25 and leaves x 75
        // white.
        dc.IntersectClipRect(CRect(0, 60, 50, 100));
        dc.FillSolidRect(CRect(0, 60, 100, 100), RGB(255, 0, 255));
        dc.RestoreDC(-1);
        // Drawn after RestoreDC, this falls outside the old clip at (65, 65), so it shows only if
        // the clip was lifted.
        dc.FillSolidRect(CRect(60, 60, 70, 70), RGB(0, 255, 255));

        CFont font;
        font.CreateFont(14);
        dc.SelectObject(&font);
        dc.SetTextColor(RGB(0, 0, 0));
        // The measured width bounds the dark span found in the image.
        textWidth = dc.GetTextExtent("Wide text").cx;
        dc.DrawText("Wide text", CRect(0, 110, 200, 140), DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    };
    ASSERT_TRUE(wnd.CreateEx("Drawing", kStyle, CRect(0, 0, 200, 150)));
    const QImage image = afx::testing::Render(wnd);
    ASSERT_EQ(image.size(), QSize(200, 150));

    EXPECT_EQ(image.pixelColor(30, 20), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(30, 19), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(30, 21), QColor(Qt::white));

    EXPECT_EQ(image.pixelColor(70, 25), QColor(0, 0, 255)) << "the outline's left column";
    EXPECT_EQ(image.pixelColor(109, 25), QColor(0, 0, 255)) << "the outline's right column";
    EXPECT_EQ(image.pixelColor(110, 25), QColor(Qt::white)) << "right of the rectangle";
    EXPECT_EQ(image.pixelColor(90, 25), QColor(0, 255, 0));

    EXPECT_EQ(image.pixelColor(140, 30), QColor(Qt::black)) << "the ellipse's middle";
    EXPECT_EQ(image.pixelColor(122, 12), QColor(Qt::white)) << "outside the ellipse";
    EXPECT_EQ(image.pixelColor(175, 65), QColor(255, 255, 0)) << "inside the triangle";
    EXPECT_EQ(image.pixelColor(195, 95), QColor(Qt::white)) << "outside the triangle";

    EXPECT_EQ(image.pixelColor(25, 80), QColor(255, 0, 255)) << "inside the clip";
    EXPECT_EQ(image.pixelColor(75, 80), QColor(Qt::white)) << "outside the clip";
    EXPECT_EQ(image.pixelColor(65, 65), QColor(0, 255, 255)) << "after RestoreDC";

    ASSERT_GT(textWidth, 20);
    int left = 200, right = -1;
    // Scans the text band for its leftmost and rightmost dark columns.
    for (int y = 110; y < 140; ++y)
        for (int x = 0; x < 200; ++x)
            if (Dark(image.pixelColor(x, y))) left = std::min(left, x), right = std::max(right, x);
    ASSERT_GE(right, left) << "no text drawn";
    // Centred text puts the middle of the dark span near x 100; the tolerance allows 3 pixels
    // either way.
    EXPECT_NEAR((left + right + 1) / 2.0, 100, 3) << "centred";
    EXPECT_LE(right - left + 1, textWidth + 2);
}
