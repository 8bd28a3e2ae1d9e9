// The lyric line pitch when the system cannot give a memory context to measure it with: the
// pitch is measured again as soon as one can be had, not kept wrong for the rest of the run.
#include <gtest/gtest.h>

#include <vector>

#include "display/drawing.h"
#include "gdi_canvas.h"
#include "lyric_records.h"

namespace {

// Takes every GDI handle the process may still make, so CreateCompatibleDC fails as it does
// on a system out of GDI resources; Release gives them back.
struct GdiExhaustion {
    std::vector<HRGN> held;
    void Take() {
        const size_t limit = 200000; // past any handle table: the loop always ends
        while (held.size() < limit) {
            HRGN region = CreateRectRgn(0, 0, 1, 1);
            if (region == nullptr) {
                return;
            }
            held.push_back(region);
        }
    }
    void Release() {
        for (HRGN region : held) {
            DeleteObject(region);
        }
        held.clear();
    }
    ~GdiExhaustion() { Release(); }
};

} // namespace

TEST(LineHeight, MeasuredWithoutAContextIsMeasuredAgainOnceOneCanBeHad) {
    SavedRecords saved;
    SaveRecords(&saved);
    ReleaseDrawingObjects(); // no kept context yet, as at initialise
    HFONT font = MakeTestFont(16);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    ASSERT_NE(nullptr, font);
    const int lineSpace = 3;
    const int measured = MeasureLineHeight(font, lineSpace);
    ASSERT_GT(measured, lineSpace);

    GdiExhaustion exhaustion;
    exhaustion.Take();
    ASSERT_EQ(nullptr, CreateCompatibleDC(nullptr)) << "the handle table did not fill";
    int unmeasured = MeasureLineHeight(font, lineSpace);
    EXPECT_EQ(lineSpace, unmeasured) << "no context: the space alone";
    ReplaceFontAndBrush(font, brush, unmeasured);
    EnterDrawingLock();
    EXPECT_EQ(nullptr, BackBufferContext());
    LeaveDrawingLock();
    EXPECT_EQ(lineSpace, LineHeight) << "still nothing to measure with";

    exhaustion.Release();
    EnterDrawingLock();
    EXPECT_NE(nullptr, BackBufferContext()) << "the next fit or frame";
    LeaveDrawingLock();
    EXPECT_EQ(measured, LineHeight);

    // Measured once, it stays what it is: a later frame does not measure it over a height
    // the General page set.
    LineHeight = 99;
    EnterDrawingLock();
    BackBufferContext();
    LeaveDrawingLock();
    EXPECT_EQ(99, LineHeight);

    ReleaseDrawingObjects();
    RestoreRecords(saved);
}
