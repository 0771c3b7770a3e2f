// Painting: OnPaint between the background and the children, bitmaps through a memory DC, the
// icon, and what tests can observe of it.
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <afx/Testing.h>

#include "AfxTestDialog.h"
#include "ModalDriver.h"

using namespace afxtest;
using afx::testing::PaintRecord;

namespace {

// Paints bitmap id at (x, y) as the console paints its logo: a w x h block from the origin.
void BlitBitmap(CPaintDC& dc, UINT id, int x, int y, int w, int h) {
    CBitmap bitmap;
    CDC memory;
    ASSERT_TRUE(bitmap.LoadBitmap(id));
    memory.CreateCompatibleDC(&dc);
    // A fresh memory DC holds no bitmap, so SelectObject hands back null. Selecting that null back
    // afterwards must return this bitmap, which proves it was the one in the DC during BitBlt.
    CBitmap* previous = memory.SelectObject(&bitmap);
    EXPECT_EQ(previous, nullptr);
    dc.BitBlt(x, y, w, h, &memory, 0, 0, SRCCOPY);
    EXPECT_EQ(memory.SelectObject(previous), &bitmap);
    // The bitmap is deselected before the DC and the bitmap are deleted, so neither deletion acts
    // on an object still selected.
    memory.DeleteDC();
    bitmap.DeleteObject();
}

// The dialog's client area as painted once it shows, and its background colour.
struct Picture {
    // Rendered by afx::testing::Render while the dialog is the innermost modal window.
    QImage image;
    // The palette's window colour: what any pixel that nothing painted should show.
    QColor background;
};
Picture PictureOf(CDialog& dlg) {
    Picture picture;
    RunModal(dlg, [&](CDialog& d) {
        picture.image = afx::testing::Render(d);
        picture.background = d.GetSafeNativeWindow()->palette().window().color();
        // Ending the dialog from the script is what lets DoModal return, so the Picture can be
        // handed back.
        d.EndDialog(IDCANCEL);
    });
    return picture;
}

struct PaintFixture : AfxTest {
    void SetUp() override {
        AfxTest::SetUp();
        // Logging starts after the base SetUp, so each test's log holds only its own paint
        // records.
        afx::testing::StartPaintLog();
    }
    void TearDown() override { afx::testing::StopPaintLog(); }
};

}  // namespace

TEST_F(PaintFixture, OnPaintDrawsOverTheBackgroundAndUnderTheChildren) {
    RecordingDialog dlg;
    dlg.onPaint = [](RecordingDialog&, CPaintDC& dc) {
        // 400 x 400 covers the whole client area, which the other tests find to be 300 x 195, so
        // every background pixel turns magenta.
        dc.FillSolidRect(CRect(0, 0, 400, 400), RGB(255, 0, 255));
    };
    const QImage image = PictureOf(dlg).image;
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(dlg.paints, 0);
    // Background area: magenta from OnPaint. Inside the Apply button: the button, drawn after.
    EXPECT_EQ(image.pixelColor(280, 60), QColor(Qt::magenta));
    // QRect center gives ((8 + 67) / 2, (8 + 30) / 2) = (37, 19). A button painted after OnPaint
    // must cover the magenta there.
    const QPoint inButton = QRect(8, 8, 60, 23).center();
    EXPECT_NE(image.pixelColor(inButton), QColor(Qt::magenta));
}

TEST_F(PaintFixture, BitBltCopiesTheBitmapAndLeavesTheAreaBeyondItAlone) {
    RecordingDialog dlg;
    dlg.onPaint = [](RecordingDialog&, CPaintDC& dc) {
        BlitBitmap(dc, IDB_PICTURE, 150, 120, 30, 15);
    };
    const auto [image, background] = PictureOf(dlg);
    // The bitmap is 20 x 10; the block asked for is 30 x 15.
    EXPECT_EQ(image.pixelColor(150, 120), QColor(Qt::blue));
    // The bitmap's last pixel: (150 + 20 - 1, 120 + 10 - 1).
    EXPECT_EQ(image.pixelColor(169, 129), QColor(Qt::blue));
    // Past the bitmap's 20 columns but inside the 30 asked for; BitBlt leaves it at the background
    // colour rather than filling it.
    EXPECT_EQ(image.pixelColor(175, 125), background);
    EXPECT_EQ(image.pixelColor(155, 132), background);

    const auto log = afx::testing::PaintLog();
    ASSERT_FALSE(log.empty());
    // The BitBlt is the last call OnPaint makes, so it is the log's last record.
    const PaintRecord& blit = log.back();
    EXPECT_EQ(blit.kind, PaintRecord::Kind::BitBlt);
    EXPECT_EQ(blit.window, &dlg);
    EXPECT_EQ(QRect(blit.x, blit.y, blit.w, blit.h), QRect(150, 120, 30, 15));
    EXPECT_EQ(QPoint(blit.srcX, blit.srcY), QPoint(0, 0));
    EXPECT_EQ(blit.resourceId, static_cast<UINT>(IDB_PICTURE));
    // The source size records the bitmap itself (20 x 10), while w and h above keep the 30 x 15
    // asked for.
    EXPECT_EQ(QSize(blit.srcWidth, blit.srcHeight), QSize(20, 10));
}

TEST_F(PaintFixture, TheClientSizeCanBeChangedForATestAndOnPaintSeesIt) {
    RecordingDialog dlg;
    dlg.onPaint = [](RecordingDialog& d, CPaintDC& dc) {
        CRect client;
        d.GetClientRect(&client);
        // Like the console: one picture up to a size, another beyond it.
        const bool large = client.Width() > 300 || client.Height() > 195;
        // The x also differs by branch (1 or 2), so the log shows which branch ran as well as
        // which bitmap.
        BlitBitmap(dc, large ? IDB_PICTURE2 : IDB_PICTURE, large ? 1 : 2, 3, 30, 20);
    };
    struct Case {
        int w, h;
        UINT bitmap;
        int x;
    } const cases[] = {
        {300, 195, IDB_PICTURE, 2}, {301, 195, IDB_PICTURE2, 1}, {300, 196, IDB_PICTURE2, 1}};
    RunModal(dlg, [&](CDialog& d) {
        for (const Case& c : cases) {
            // Resizing happens inside the script because the window exists only while DoModal
            // runs.
            afx::testing::SetClientSize(d, c.w, c.h);
            CRect client;
            d.GetClientRect(&client);
            EXPECT_EQ(client, CRect(0, 0, c.w, c.h));
            // Restarting the log per case leaves only this render's records, so the single BitBlt
            // is at index 0.
            afx::testing::StartPaintLog();
            const QImage image = afx::testing::Render(d);
            EXPECT_EQ(image.size(), QSize(c.w, c.h));
            const auto log = afx::testing::PaintLog();
            ASSERT_EQ(log.size(), 1u) << c.w << "x" << c.h;
            EXPECT_EQ(log[0].resourceId, c.bitmap);
            EXPECT_EQ(log[0].x, c.x);
        }
        d.EndDialog(IDCANCEL);
    });
}

TEST_F(PaintFixture, MinimisedWindowErasesUnderTheIconAndDrawsIt) {
    RecordingDialog dlg;
    dlg.onPaint = [](RecordingDialog& d, CPaintDC& dc) {
        if (!d.IsIconic()) return;
        // The paint DC's handle goes in wParam, so the erase draws into the same DC. It is logged
        // before the icon.
        d.SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
        CRect client;
        d.GetClientRect(&client);
        const int cx = GetSystemMetrics(SM_CXICON), cy = GetSystemMetrics(SM_CYICON);
        // With 32 x 32 icons, (32 + 1) / 2 = 16, so the icon goes to (300 - 16, 195 - 16) = (284,
        // 179) in the 300 x 195 client.
        dc.DrawIcon(client.Width() - (cx + 1) / 2, client.Height() - (cy + 1) / 2,
                    afx::LoadIconResource(IDI_PROBE));
    };
    QImage image;
    RunModal(dlg, [&](CDialog& d) {
        d.ShowWindow(SW_MINIMIZE);
        ASSERT_TRUE(d.IsIconic());
        // Logging restarts after minimising, so only this render's two records are counted.
        afx::testing::StartPaintLog();
        image = afx::testing::Render(d);
        d.EndDialog(IDCANCEL);
    });
    const auto log = afx::testing::PaintLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].kind, PaintRecord::Kind::EraseBackground);
    EXPECT_EQ(log[1].kind, PaintRecord::Kind::DrawIcon);
    EXPECT_EQ(QRect(log[1].x, log[1].y, log[1].w, log[1].h), QRect(300 - 16, 195 - 16, 32, 32));
    EXPECT_EQ(log[1].resourceId, static_cast<UINT>(IDI_PROBE));
    EXPECT_EQ(image.pixelColor(300 - 16, 195 - 16), QColor(Qt::red));
    // The expected rectangle above assumes these icon metrics.
    EXPECT_EQ(GetSystemMetrics(SM_CXICON), 32);
    EXPECT_EQ(GetSystemMetrics(SM_CYICON), 32);
}

TEST_F(PaintFixture, AMissingBitmapOrAPaintDcOutsideAPaintDrawsNothing) {
    CBitmap bitmap;
    // 12345 names no bitmap resource, so loading fails.
    EXPECT_FALSE(bitmap.LoadBitmap(12345));
    RecordingDialog dlg;
    RunModal(dlg, [](CDialog& d) {
        CPaintDC dc(&d);  // not inside a paint
        // Outside a paint the DC draws nothing, and Rectangle reports that as failure.
        EXPECT_FALSE(dc.Rectangle(CRect(0, 0, 10, 10)));
        CBitmap picture;
        ASSERT_TRUE(picture.LoadBitmap(IDB_PICTURE));
        CDC memory;
        memory.CreateCompatibleDC(&dc);
        memory.SelectObject(&picture);
        EXPECT_TRUE(dc.BitBlt(0, 0, 20, 10, &memory, 0, 0, SRCCOPY));  // recorded, not drawn
        d.EndDialog(IDCANCEL);
    });
}

TEST_F(PaintFixture, UnmappedPaintLeavesThePlatformsPainting) {
    // CDialog itself maps no WM_PAINT: the window paints its background and controls only.
    struct Plain : CDialog {
        Plain() : CDialog(IDD_PROBE) {}
    } dlg;
    const auto [image, background] = PictureOf(dlg);
    // The same point that OnPaint turned magenta in the first test keeps the background colour
    // here.
    EXPECT_EQ(image.pixelColor(280, 60), background);
    // Without an OnPaint handler nothing is logged, not even a background erase.
    EXPECT_TRUE(afx::testing::PaintLog().empty());
}
