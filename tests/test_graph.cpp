// The graph: decade scales, column windows, label layout, the grid tiles, the
// painted plot pixel by pixel, and the navigation controls.
#include "views/views.h"

#include "files/files.h"
#include "model/stats.h"
#include "platform/testing.h"
#include "resources/dialog_ids.h"
#include "resources/resources.h"
#include "support/file_text.h"
#include "support/xml_check.h"
#include "support/views_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Each colour is a 24-bit RGB value. Image::at masks pixels to their low 24 bits before they are
// compared with these.
const uint32_t grey = 0xC0C0C0;
const uint32_t black = 0x000000;
const uint32_t green = 0x00FF00;  // row 1, drive voltage, with the default colours

// ---------------------------------------------------------------------------
// Pure arithmetic

TEST(DecadeScale, StepsBaseAndSpan) {
    // The scaled flag is false only for a row whose minimum equals its maximum. For the first row,
    // -35 rounded down to a whole step of 100 gives base -100, and span 1000 covers -100..900,
    // which holds 480.
    struct Case { int64_t minimum, maximum; bool scaled; int64_t base, span; };
    const Case cases[] = {
        {-35, 480, true, -100, 1000},     // drive voltage and current of a flight
        {0, 12000, true, 0, 100000},      // altitude up to 1200 m
        {199, 1149, true, 100, 1000},     // the top may lie above gridline 10
        {5, 5, false, 0, 0},              // a channel that never changed
        {0, 1, true, 0, 10},
        {0, 9, true, 0, 10},
        {0, 10, true, 0, 100},            // exact powers of ten start the next decade
        {0, 100, true, 0, 1000},
        {0, 1000, true, 0, 10000},
        {7, 1007, true, 0, 10000},
        {0, 999, true, 0, 1000},
        {-1000, 0, true, -1000, 10000},   // negative minimum on a step boundary
        {-1001, 0, true, -2000, 10000},   // rounds towards minus infinity
        {-1, 0, true, -1, 10},
        {3000, 205350, true, 0, 1000000}, // rpm row, unsigned values
        {-9999, 55536, true, -10000, 100000},
    };
    for (const Case& c : cases) {
        GraphScale s = DecadeScale(c.minimum, c.maximum);
        SCOPED_TRACE(std::to_string(c.minimum) + ".." + std::to_string(c.maximum));
        EXPECT_EQ(s.scaled, c.scaled);
        // An unscaled result has no meaningful base or span, so only the flag is checked.
        if (!c.scaled) continue;
        EXPECT_EQ(s.base, c.base);
        EXPECT_EQ(s.span, c.span);
    }
}

// ComputeColumns takes the position, the last index (count - 1) and the samples per column.
// Example from the first row: the centre column 102 starts at 499, and each column to its left
// starts 5 samples earlier. Column 3 starts at 499 - 5*99 = 4, and column 2 would start at -1, so
// firstCol is 3. Column 202 would start at 999 and its window would pass the last index, so endCol
// is 202.
TEST(Columns, WindowsOfTheCases) {
    struct Case {
        int32_t count, perColumn, position;
        int32_t firstCol, endCol;
        int32_t probeCol, probeStart;  // one column's window start
    };
    const Case cases[] = {
        {1000, 5, 499, 3, 202, 3, 4},
        {1000, 5, 499, 3, 202, 102, 499},
        {1000, 5, 499, 3, 202, 201, 994},
        {100, 1, 49, 53, 152, 53, 0},
        {100, 1, 49, 53, 152, 151, 98},
        {1000, 5, 0, 102, 204, 102, 0},       // P = 0: curves start at the centre
        {1000, 5, 999, 0, 102, 101, 994},     // P = Pmax: they end before it
        {2, 1, 0, 102, 103, 102, 0},          // one point only
        {65535, 322, 32767, 1, 203, 1, 32767 - 322 * 101},
        {1, 1, 0, 102, 102, 102, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + "/" + std::to_string(c.perColumn) + "/" + std::to_string(c.position));
        // The count is passed as the last index, count - 1. With one sample that is 0, and the
        // expected span comes out empty (102..102).
        ColumnSpan span = ComputeColumns(c.position, c.count - 1, c.perColumn);
        EXPECT_EQ(span.firstCol, c.firstCol);
        EXPECT_EQ(span.endCol, c.endCol);
        EXPECT_EQ(ColumnWindowStart(span, c.probeCol, c.perColumn, c.count), c.probeStart);
    }
}

// Window starts are capped at count - perColumn = 995, so a window of 5 never reads past sample
// 999. Column 0 returns the span's third field, 990, unchanged.
TEST(Columns, WindowStartNeverPassesTheEnd) {
    ColumnSpan span = {0, 204, 990};
    EXPECT_EQ(ColumnWindowStart(span, 0, 5, 1000), 990);
    EXPECT_EQ(ColumnWindowStart(span, 1, 5, 1000), 995);
    EXPECT_EQ(ColumnWindowStart(span, 2, 5, 1000), 995);
}

// Each label gets its input index as its row before LayoutValueLabels runs. The y values are then
// read back in the array's order after the call, which is sorted order, as the third case shows.
std::vector<int32_t> Layout(std::vector<int32_t> ys) {
    std::vector<ValueLabel> labels(ys.size());
    for (size_t i = 0; i < ys.size(); i++) {
        labels[i].row = (uint8_t)i;
        labels[i].y = ys[i];
    }
    LayoutValueLabels(labels.data(), (int)labels.size());
    std::vector<int32_t> out;
    for (const ValueLabel& l : labels) out.push_back(l.y);
    return out;
}

// Overlapping labels are spread around their common place. Eight labels at -200 become a run 12
// pixels apart, from -242 to -158. No y may exceed 0, so {-3, 0} is pushed up to {-12, 0} and a
// lone 25 becomes 0.
TEST(LabelLayout, Cases) {
    using V = std::vector<int32_t>;
    EXPECT_EQ(Layout({-50, -50}), (V{-56, -44}));
    EXPECT_EQ(Layout({-100, -95, -90}), (V{-103, -92, -80}));
    EXPECT_EQ(Layout({-90, -100, -95}), (V{-103, -92, -80}));  // sorted first
    EXPECT_EQ(Layout({-3, 0}), (V{-12, 0}));
    EXPECT_EQ(Layout(V(8, -200)), (V{-242, -230, -218, -206, -194, -182, -170, -158}));
    EXPECT_EQ(Layout({-300, -100}), (V{-300, -100}));         // far apart: untouched
    EXPECT_EQ(Layout({25}), (V{0}));                           // never below the zero line
    EXPECT_EQ(Layout({}), V{});
}

// After the call the array is sorted by y. Row 2 (at -200) comes first, and the two rows at -100
// keep their input order 0, 1, so the sort is stable.
TEST(LabelLayout, EqualValuesKeepTheirOrder) {
    std::vector<ValueLabel> labels(3);
    const int32_t ys[3] = {-100, -100, -200};
    for (int i = 0; i < 3; i++) {
        labels[i].row = (uint8_t)i;
        labels[i].y = ys[i];
    }
    LayoutValueLabels(labels.data(), 3);
    EXPECT_EQ(labels[0].row, 2);
    EXPECT_EQ(labels[1].row, 0);
    EXPECT_EQ(labels[2].row, 1);
}

// ---------------------------------------------------------------------------
// Grid tiles

struct Tile {
    // The row-major pixel buffer of one grid tile, filled by MakeGridTile for gridline number n
    // (0..10).
    std::vector<uint32_t> px = std::vector<uint32_t>(GridTileWidth * GridTileHeight);
    explicit Tile(int n) { MakeGridTile(n, px.data()); }
    uint32_t at(int x, int y) const { return px[y * GridTileWidth + x]; }
};

// The two 12-column stretches where the tile draws its gridline's number. Dash checks skip them.
bool InNumberPlace(int x) { return (x >= 55 && x <= 66) || (x >= 136 && x <= 147); }

// Gridlines 0, 5 and 10 are dashed with period 5, the others with period 10. Every dash is 3
// pixels long, starting at x = 2 and ending by x = 200 on tile row 100. Worked: at x = 7, (7-2) %
// 5 = 0 gives black on tile 5, but (7-2) % 10 = 5 gives grey on tile 4, whose next dash starts at
// x = 12.
TEST(GridTile, GridlineDashes) {
    for (int n = 0; n <= 10; n++) {
        SCOPED_TRACE(n);
        Tile tile(n);
        int period = (n == 0 || n == 5 || n == 10) ? 5 : 10;
        for (int x = 0; x < GridTileWidth; x++) {
            if (InNumberPlace(x)) continue;
            bool dash = x >= 2 && x <= 200 && (x - 2) % period < 3;
            EXPECT_EQ(tile.at(x, 100), dash ? black : grey) << "column " << x;
        }
    }
    Tile fine(5), sparse(4);
    EXPECT_EQ(fine.at(7, 100), black);
    EXPECT_EQ(sparse.at(7, 100), grey);
    EXPECT_EQ(sparse.at(12, 100), black);
}

// The vertical centre line at column 101 is dashed with period 5 from row 1 to row 103. Rows
// 97..102 are skipped because the gridline row and the digits share them.
TEST(GridTile, CentreLineAndBackground) {
    Tile tile(3);
    for (int y = 0; y < GridTileHeight; y++) {
        bool dash = y >= 1 && y <= 103 && (y - 1) % 5 < 3;
        if (y >= 97 && y <= 102) continue;  // the gridline's row and the numbers
        EXPECT_EQ(tile.at(101, y), dash ? black : grey) << "row " << y;
    }
    // Everything off the two lines and the numbers is grey.
    for (int y = 0; y < GridTileHeight; y++) {
        for (int x = 0; x < GridTileWidth; x++) {
            // The loop skips the centre column, the gridline row and the two number places; every
            // other pixel of the tile must be grey.
            if (x == 101 || y == 100 || (y >= 97 && y <= 102 && InNumberPlace(x))) continue;
            ASSERT_EQ(tile.at(x, y), grey) << x << "," << y;
        }
    }
}

// Each number must be drawn identically in both places and have at least six black pixels. It must
// leave the edge columns 55 and 66 grey and stay within rows 97..102. All eleven numbers must
// differ pixel for pixel.
TEST(GridTile, NumbersTwiceInTheirPlaces) {
    std::vector<std::vector<uint32_t>> numbers;
    for (int n = 0; n <= 10; n++) {
        SCOPED_TRACE(n);
        Tile tile(n);
        std::vector<uint32_t> first, second;
        int blackCount = 0;
        for (int y = 97; y <= 102; y++) {
            for (int x = 0; x < 12; x++) {
                first.push_back(tile.at(55 + x, y));
                second.push_back(tile.at(136 + x, y));
                blackCount += tile.at(55 + x, y) == black;
            }
        }
        EXPECT_EQ(first, second);
        EXPECT_GE(blackCount, 6);
        // Centred: the outer columns of each stretch stay grey.
        for (int y = 97; y <= 102; y++) {
            EXPECT_EQ(tile.at(55, y), grey);
            EXPECT_EQ(tile.at(66, y), grey);
        }
        // No digit pixel above or below rows 97..102.
        for (int x = 55; x <= 66; x++) {
            EXPECT_EQ(tile.at(x, 96), grey);
            EXPECT_EQ(tile.at(x, 103), grey);
        }
        numbers.push_back(first);
    }
    for (int a = 0; a <= 10; a++)
        for (int b = a + 1; b <= 10; b++) EXPECT_NE(numbers[a], numbers[b]) << a << " vs " << b;
}

// ---------------------------------------------------------------------------
// The painted plot

struct Image {
    std::vector<uint32_t> px;
    int width = 0, height = 0;
    // The top byte is masked off, so only RGB counts when pixels are compared.
    uint32_t at(int x, int y) const { return px[y * width + x] & 0xFFFFFF; }
};

// Each test runs against a fresh store and default view settings. TearDown finishes any dialog
// still open, which is why tests that finish one themselves set dialog back to nullptr.
class GraphTest : public ::testing::Test {
protected:
    HWindow dialog = nullptr;
    void SetUp() override {
        DefaultViewSettings();
        StartStore();
    }
    void TearDown() override {
        SetModalScript(nullptr, nullptr);
        if (dialog) Finish(dialog);
    }
    void Open() {
        dialog = OpenDialogForTest(&graphDialogTemplate, nullptr, GraphDialogProc, 0);
        ASSERT_NE(dialog, nullptr);
        // Discards the rectangles invalidated while opening, so later checks see only what the
        // action under test invalidates.
        TakeInvalidatedRects(dialog);
    }
    Image Paint() {
        Image image;
        image.px = PaintClientPixels(dialog, &image.width, &image.height);
        return image;
    }
    std::wstring Text(int id) {
        wchar_t buffer[64];
        GetControlText(dialog, id, buffer, 64);
        return buffer;
    }
    int RangeMin(int id) { int lo, hi; BarRange(dialog, id, &lo, &hi); return lo; }
    int RangeMax(int id) { int lo, hi; BarRange(dialog, id, &lo, &hi); return hi; }
    // Hides the eight value labels and the time label, so painted pixels come only from the grid
    // tiles and the curves.
    void LabelsOff() {
        for (int c = 0; c < 8; c++) viewSettings.valueShown[c] = 0;
        viewSettings.timeShown = 0;
    }
};

// The voltage never changes. Like the {5, 5} case of DecadeScale, such a row is unscaled.
void ConstantRecording(int count) {
    AppendRecording(1, count, [](int, RecordValues& v) { v.voltage = 1200; });
}

// Voltage 0 but for `high` samples at 1000.
void VoltageRecording(int count, const std::vector<int>& high) {
    AppendRecording(1, count, [&](int i, RecordValues& v) {
        for (int h : high) if (h == i) v.voltage = 1000;
    });
}

// Plot column x lies at client x 6 + x. At zoom 1, gridline n lies on client row 224 - 21n: row
// 224 for n = 0, 203 for n = 1 and 14 for n = 10.
TEST_F(GraphTest, TilesPutGridlinesWhereTheyBelong) {
    ConstantRecording(50);
    LabelsOff();
    Open();
    Image image = Paint();
    ASSERT_GE(image.height, 230);
    // Gridline 0 (dense), 1 (sparse) and 10 (dense) at zoom 1.
    for (int x = 2; x <= 200; x++) {
        if (InNumberPlace(x)) continue;
        SCOPED_TRACE(x);
        EXPECT_EQ(image.at(6 + x, 224), (x - 2) % 5 < 3 ? black : grey);
        EXPECT_EQ(image.at(6 + x, 203), (x - 2) % 10 < 3 ? black : grey);
        EXPECT_EQ(image.at(6 + x, 14), (x - 2) % 5 < 3 ? black : grey);
    }
    // Row 224 is tile 0's row 100 and the plot's bottom row is tile 0's row 105.
    Tile tile0(0);
    // The plot is 204 columns wide, client x 6..209, one tile width across.
    for (int x = 0; x < 204; x++) {
        EXPECT_EQ(image.at(6 + x, 224), tile0.at(x, 100));
        EXPECT_EQ(image.at(6 + x, 229), tile0.at(x, 105));
    }
    // Nothing constant is drawn: the centre line runs through in dashes.
    int blackRows = 0;
    for (int y = 8; y < 230; y++) blackRows += image.at(6 + 101, y) == black;
    EXPECT_GT(blackRows, 100);
}

// Zoom track position 1 gives zoom 2, and thumb position 0 scrolls to the top. The gridline pitch
// doubles to 42 rows. Dense gridline 10 is black at x 2 and 7, while sparse gridline 6 is grey at
// x 7 and black at x 12.
TEST_F(GraphTest, ZoomTwoAtItsTopShowsTheUpperGridlines) {
    ConstantRecording(50);
    LabelsOff();
    Open();
    MoveTrackBar(dialog, GraphZoomTrack, 1);
    ScrollBarAction(dialog, GraphScrollBar, ScrollThumbPosition, 0);
    Image image = Paint();
    // Origin at client row 445: gridline n at 446 - 42 n.
    EXPECT_EQ(image.at(6 + 2, 446 - 42 * 10), black);
    EXPECT_EQ(image.at(6 + 7, 446 - 42 * 10), black);
    EXPECT_EQ(image.at(6 + 7, 446 - 42 * 6), grey);
    EXPECT_EQ(image.at(6 + 12, 446 - 42 * 6), black);
}

// DecadeScale(0, 100) gives base 0, so the voltage 0 of samples 0..49 lies on row 223, just above
// gridline 0 on row 224. The curve starts at column 53, the firstCol the Columns table gives for
// 100 samples at position 49 with one sample per column.
TEST_F(GraphTest, ValueAtBaseLiesOnePixelAboveGridlineZero) {
    AppendRecording(1, 100, [](int i, RecordValues& v) { v.voltage = i < 50 ? 0 : 100; });
    LabelsOff();
    Open();
    Image image = Paint();
    for (int col = 53; col <= 95; col++) EXPECT_EQ(image.at(6 + col, 223), green) << col;
    EXPECT_NE(image.at(6 + 52, 223), green);
    EXPECT_NE(image.at(6 + 60, 224), green);
}

// Columns 3..201 are the polyline's points; its last point is left out.
TEST_F(GraphTest, CurveSpansTheComputedColumns) {
    // At five samples per column around position 499, the windows cover samples 4..998. The high
    // samples 0..3 and 999 fall in no window, so the whole curve lies flat on row 223 across
    // columns 3..200.
    VoltageRecording(1000, {0, 1, 2, 3, 999});
    LabelsOff();
    Open();
    Image image = Paint();
    EXPECT_NE(image.at(6 + 2, 223), green);
    for (int col = 3; col <= 60; col++) EXPECT_EQ(image.at(6 + col, 223), green) << col;
    for (int col = 150; col <= 200; col++) EXPECT_EQ(image.at(6 + col, 223), green) << col;
    EXPECT_NE(image.at(6 + 201, 223), green);
}

// At position 0 the first window starts at the centre column, 102, so nothing is drawn left of it.
// At position 999 the last point is column 101, which is left out.
TEST_F(GraphTest, CurveEndsAtBothEndsOfTheRecording) {
    VoltageRecording(1000, {500, 501, 502, 503, 504});
    LabelsOff();
    Open();
    ScrollBarAction(dialog, GraphPositionBar, ScrollThumbPosition, 0);
    Image start = Paint();
    EXPECT_NE(start.at(6 + 101, 223), green);
    for (int col = 102; col <= 180; col++) EXPECT_EQ(start.at(6 + col, 223), green) << col;
    ScrollBarAction(dialog, GraphPositionBar, ScrollThumbPosition, 999);
    Image end = Paint();
    for (int col = 20; col <= 100; col++) EXPECT_EQ(end.at(6 + col, 223), green) << col;
    EXPECT_NE(end.at(6 + 101, 223), green);
}

// Two samples give the one-column span 102..103, so there is a single point and no segment. No
// pixel of the plot may be green.
TEST_F(GraphTest, TwoSamplesDrawNoLine) {
    AppendRecording(1, 2, [](int i, RecordValues& v) { v.voltage = (int16_t)(i * 100); });
    LabelsOff();
    Open();
    Image image = Paint();
    for (int y = 8; y < 230; y++)
        for (int x = 6; x < 210; x++) ASSERT_NE(image.at(x, y), green) << x << "," << y;
}

// Pixels that differ between two paints, as a bounding box.
Rect Difference(const Image& a, const Image& b) {
    Rect box = {10000, 10000, -1, -1};
    for (int y = 0; y < a.height; y++) {
        for (int x = 0; x < a.width; x++) {
            if (a.at(x, y) == b.at(x, y)) continue;
            if (x < box.left) box.left = x;
            if (y < box.top) box.top = y;
            if (x + 1 > box.right) box.right = x + 1;
            if (y + 1 > box.bottom) box.bottom = y + 1;
        }
    }
    return box;
}

// Paint reads viewSettings each time, so changing them between paints needs no message to the
// dialog.
TEST_F(GraphTest, ValueLabelRightAlignedInCurveColour) {
    AppendRecording(1, 100, [](int i, RecordValues& v) { v.voltage = i < 50 ? 0 : 100; });
    LabelsOff();
    viewSettings.curveShown[1] = 1;
    Open();
    Image plain = Paint();
    viewSettings.valueShown[1] = 1;
    Image labelled = Paint();
    // The centre sample 49 has voltage 0: label text top at plot y -6.
    Rect box = Difference(plain, labelled);
    // The label must end within the plot's last columns, client x 205..210, because it is
    // right-aligned at the plot's right edge.
    ASSERT_GE(box.right, 0);
    EXPECT_LE(box.right, 210);
    EXPECT_GE(box.right, 205);
    EXPECT_GE(box.top, 223 - 6);
    EXPECT_LE(box.bottom, 230);
    int greenPixels = 0;
    for (int y = box.top; y < box.bottom; y++)
        for (int x = box.left; x < box.right; x++) greenPixels += labelled.at(x, y) == green;
    EXPECT_GT(greenPixels, 10);
    // Without its curve a row gets no label.
    viewSettings.curveShown[1] = 0;
    Image hidden = Paint();
    viewSettings.valueShown[1] = 0;
    Image neither = Paint();
    EXPECT_EQ(Difference(hidden, neither).right, -1);
}

// The time label must lie in client rows 8..21 and be centred on client x 108, which is plot
// column 102, the centre column.
TEST_F(GraphTest, TimeLabelCentredAtTheTop) {
    ConstantRecording(50);
    LabelsOff();
    Open();
    Image plain = Paint();
    viewSettings.timeShown = 1;
    Image timed = Paint();
    Rect box = Difference(plain, timed);
    ASSERT_GE(box.right, 0);
    EXPECT_GE(box.top, 8);
    EXPECT_LE(box.bottom, 8 + 14);
    int centre = (box.left + box.right) / 2;
    EXPECT_NEAR(centre, 6 + 102, 2);
    // The centre sample 24 is at 2.4 s: "2.400 (s)" needs more than 30 pixels.
    EXPECT_GT(box.right - box.left, 30);
}

TEST_F(GraphTest, LabelsShowTheirCharacters) {
    // The same curve, its samples 100 or 150 ms apart: the time labels
    // "2.400 (s)" and "3.600 (s)" stand at the same place and are as long,
    // and must be told apart in the picture, with or without Qt (blocks for
    // characters would not be).
    std::vector<Image> plain, timed;
    // Each pass restarts the store and reopens the dialog. The first pass's dialog is finished and
    // cleared so that TearDown does not finish it again.
    for (uint32_t stepMs : {100u, 150u}) {
        StartStore();
        AppendRecording(1, 50, [stepMs](int i, RecordValues& v) {
            v.timeMs = (uint32_t)i * stepMs;
            v.voltage = 1200;
        });
        LabelsOff();
        Open();
        plain.push_back(Paint());
        viewSettings.timeShown = 1;
        timed.push_back(Paint());
        Finish(dialog);
        dialog = nullptr;
    }
    // Constant voltage makes the plain pictures identical, so any difference between the timed
    // ones comes from the label text alone.
    ASSERT_EQ(plain[0].px, plain[1].px);
    EXPECT_NE(timed[0].px, timed[1].px);
}

// ---------------------------------------------------------------------------
// Navigation

TEST_F(GraphTest, OpeningStateAndControls) {
    // Two recordings, of 3 and 205 samples.
    ConstantRecording(3);
    AppendRecording(2, 205, [](int i, RecordValues& v) { v.voltage = (int16_t)i; });
    Open();
    EXPECT_EQ(currentRecording, 1);
    // 205 samples open at two samples per column, with the position at 204 / 2 = 102. At zoom 1
    // the scroll bar has the empty range -1..0.
    EXPECT_EQ(graphState.samplesPerColumn, 2);
    EXPECT_EQ(graphState.positionMax, 204);
    EXPECT_EQ(graphState.position, 102);
    EXPECT_EQ(graphState.zoom, 1);
    EXPECT_EQ(Text(GraphColumnLabel), L"2");
    EXPECT_EQ(Text(GraphZoomLabel), L"1");
    EXPECT_EQ(RangeMax(GraphColumnTrack), 1);
    EXPECT_EQ(RangeMax(GraphZoomTrack), 2);
    EXPECT_EQ(RangeMin(GraphScrollBar), -1);
    EXPECT_EQ(RangeMax(GraphScrollBar), 0);
    EXPECT_EQ(BarPos(dialog, GraphScrollBar), 0);
    EXPECT_EQ(RangeMax(GraphPositionBar), 204);
    EXPECT_EQ(BarPos(dialog, GraphPositionBar), 102);
    EXPECT_TRUE(graphScale[1].scaled);
    EXPECT_FALSE(graphScale[0].scaled);
    // Here and in PositionStepsAndClamps, moving the column track to its highest position gives
    // one sample per column. The position is kept.
    MoveTrackBar(dialog, GraphColumnTrack, 1);
    EXPECT_EQ(graphState.samplesPerColumn, 1);
    EXPECT_EQ(Text(GraphColumnLabel), L"1");
    EXPECT_EQ(graphState.position, 102);
}

// The start position is (count - 1) / 2 in integer division: 10 / 2 = 5 for 11 samples and 9 / 2 =
// 4 for 10. Open replaces dialog, and TearDown finishes the last one.
TEST_F(GraphTest, StartPositionOfOddAndEvenCounts) {
    ConstantRecording(11);
    Open();
    EXPECT_EQ(graphState.position, 5);
    Finish(dialog);
    StartStore();
    ConstantRecording(10);
    Open();
    EXPECT_EQ(graphState.position, 4);
    Finish(dialog);
    StartStore();
    ConstantRecording(1);
    Open();
    EXPECT_EQ(graphState.positionMax, 0);
    EXPECT_EQ(RangeMax(GraphPositionBar), 0);
    for (int c = 0; c < 8; c++) EXPECT_FALSE(graphScale[c].scaled);
}

// Takes the pending rectangles. It is true only if there is at least one and every one is exactly
// the plot, client (6, 8)..(210, 230).
bool OnlyPlotInvalidated(HWindow dialog) {
    std::vector<Rect> rects = TakeInvalidatedRects(dialog);
    if (rects.empty()) return false;
    for (const Rect& r : rects) {
        if (r.left != 6 || r.top != 8 || r.right != 210 || r.bottom != 230) return false;
    }
    return true;
}

TEST_F(GraphTest, ZoomMovesToTheBottomEveryTime) {
    ConstantRecording(50);
    Open();
    MoveTrackBar(dialog, GraphZoomTrack, 1);
    EXPECT_EQ(graphState.zoom, 2);
    EXPECT_EQ(graphState.scrollY, 222);
    EXPECT_EQ(RangeMin(GraphScrollBar), 0);
    EXPECT_EQ(RangeMax(GraphScrollBar), 222);
    EXPECT_EQ(BarPos(dialog, GraphScrollBar), 222);
    EXPECT_EQ(Text(GraphZoomLabel), L"2");
    EXPECT_TRUE(OnlyPlotInvalidated(dialog));
    MoveTrackBar(dialog, GraphZoomTrack, 2);
    EXPECT_EQ(graphState.zoom, 5);
    EXPECT_EQ(graphState.scrollY, 888);
    EXPECT_EQ(Text(GraphZoomLabel), L"5");
    ScrollBarAction(dialog, GraphScrollBar, ScrollPageUp, 0);
    EXPECT_EQ(graphState.scrollY, 878);
    ScrollBarAction(dialog, GraphScrollBar, ScrollLineDown, 0);
    EXPECT_EQ(graphState.scrollY, 880);
    ScrollBarAction(dialog, GraphScrollBar, ScrollPageDown, 0);
    EXPECT_EQ(graphState.scrollY, 888);
    TakeInvalidatedRects(dialog);
    MoveTrackBar(dialog, GraphZoomTrack, 0);
    EXPECT_EQ(graphState.zoom, 1);
    EXPECT_EQ(graphState.scrollY, 0);
    EXPECT_EQ(RangeMin(GraphScrollBar), -1);
    EXPECT_EQ(RangeMax(GraphScrollBar), 0);
    EXPECT_TRUE(OnlyPlotInvalidated(dialog));
    // At zoom 1 there is nothing to scroll and nothing to repaint.
    ScrollBarAction(dialog, GraphScrollBar, ScrollLineUp, 0);
    ScrollBarAction(dialog, GraphScrollBar, ScrollPageDown, 0);
    EXPECT_EQ(graphState.scrollY, 0);
    EXPECT_TRUE(TakeInvalidatedRects(dialog).empty());
}

// A line step is one column, 5 samples (499 to 504). A page is 50 samples (504 to 454). 980 + 50
// clamps to 999.
TEST_F(GraphTest, PositionStepsAndClamps) {
    ConstantRecording(1000);  // five samples per column
    Open();
    ScrollBarAction(dialog, GraphPositionBar, ScrollLineDown, 0);
    EXPECT_EQ(graphState.position, 504);
    EXPECT_EQ(BarPos(dialog, GraphPositionBar), 504);
    EXPECT_TRUE(OnlyPlotInvalidated(dialog));
    ScrollBarAction(dialog, GraphPositionBar, ScrollPageUp, 0);
    EXPECT_EQ(graphState.position, 454);
    ScrollBarAction(dialog, GraphPositionBar, ScrollThumbPosition, 980);
    ScrollBarAction(dialog, GraphPositionBar, ScrollPageDown, 0);
    EXPECT_EQ(graphState.position, 999);
    TakeInvalidatedRects(dialog);
    // A page down at the end and a thumb track both leave nothing to repaint. Only the thumb
    // position below moves the view.
    ScrollBarAction(dialog, GraphPositionBar, ScrollPageDown, 0);
    ScrollBarAction(dialog, GraphPositionBar, ScrollThumbTrack, 10);
    EXPECT_TRUE(TakeInvalidatedRects(dialog).empty());
    ScrollBarAction(dialog, GraphPositionBar, ScrollThumbPosition, 20);
    ScrollBarAction(dialog, GraphPositionBar, ScrollPageUp, 0);
    EXPECT_EQ(graphState.position, 0);
    // The track bar zooms about the centre sample.
    ScrollBarAction(dialog, GraphPositionBar, ScrollThumbPosition, 700);
    MoveTrackBar(dialog, GraphColumnTrack, 4);
    EXPECT_EQ(graphState.samplesPerColumn, 1);
    EXPECT_EQ(graphState.position, 700);
    EXPECT_EQ(BarPos(dialog, GraphPositionBar), 700);
}

// Right and Down move one column of 5 samples, Left and Up move back, and page keys move 50
// samples. End and Home jump to 999 and 0.
TEST_F(GraphTest, KeysAndWheelMoveThroughTime) {
    ConstantRecording(1000);  // five samples per column, the view starts at 499
    Open();
    struct Step { TestKey key; int position; };
    const Step steps[] = {
        {KeyRight, 504}, {KeyLeft, 499}, {KeyDown, 504}, {KeyUp, 499}, {KeyPageDown, 549},
        {KeyPageUp, 499}, {KeyEnd, 999}, {KeyHome, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.key);
        PressKey(dialog, s.key);  // the zoom track bar has the focus and would take them
        EXPECT_EQ(graphState.position, s.position);
        EXPECT_EQ(BarPos(dialog, 5502), s.position);
    }
    EXPECT_EQ(graphState.zoom, 1);
    EXPECT_TRUE(OnlyPlotInvalidated(dialog));
    // Over the plot a notch is a time step; Shift+wheel scrolls a zoomed plot.
    TurnWheel(dialog, 100, 100, -2 * 120, false);
    EXPECT_EQ(graphState.position, 10);
    MoveTrackBar(dialog, 5505, 1);
    int bottom = graphState.scrollY;
    // With Shift a notch scrolls up one line of 2 rows and leaves the position alone.
    TurnWheel(dialog, 100, 100, 120, true);
    EXPECT_EQ(graphState.scrollY, bottom - 2);
    EXPECT_EQ(graphState.position, 10);
}

TEST_F(GraphTest, EscapeAndTheCloseButtonEndItAsDoneDoes) {
    ConstantRecording(50);
    for (bool escape : {true, false}) {
        Open();
        if (escape) PressKey(dialog, KeyEscape);
        else ClickCloseButton();
        intptr_t result = -1;
        EXPECT_TRUE(DialogHasEnded(dialog, &result)) << escape;
        // Escape and the close button both end the dialog with result 1.
        EXPECT_EQ(result, 1);
        Finish(dialog);
        dialog = nullptr;
    }
}

// Dialog 6000 scripted: pick a tab and a colour, then Done.
struct OptionsScript {
    int tab = -1;        // tab to select, -1 none
    int colourRow = -1;  // row whose colour cell is tapped, -1 none
    int swatch = 0;      // swatch id in the picker
};

// Called for each modal dialog the action opens. In the picker it taps the chosen swatch. In the
// options dialog it selects the tab and taps the row's colour cell when asked, then sends command
// 1.
void RunOptionsScript(HWindow dialog, int templateId, void* context) {
    OptionsScript* script = static_cast<OptionsScript*>(context);
    if (templateId == ColorPickerId) {
        TapControl(dialog, script->swatch);
        return;
    }
    if (templateId != GraphOptionsId) return;
    if (script->tab >= 0) SelectTab(dialog, DisplayTabs, script->tab);
    if (script->colourRow >= 0) TapControl(dialog, DisplayCell + script->colourRow);
    SendMessageTo(dialog, MsgCommand, 1, 0);
}

// Closing the options without a change keeps zoom and position and repaints only the plot. Picking
// tab 0 switches to recording 0, which reopens at zoom 1 with position 299 / 2 = 149.
TEST_F(GraphTest, OptionsKeepTheViewOrStartAnotherRecording) {
    AppendRecording(1, 300, [](int i, RecordValues& v) { v.voltage = (int16_t)i; });
    AppendRecording(2, 500, [](int i, RecordValues& v) { v.voltage = (int16_t)(i % 7); });
    Open();
    MoveTrackBar(dialog, GraphZoomTrack, 1);
    ScrollBarAction(dialog, GraphPositionBar, ScrollLineDown, 0);
    int32_t position = graphState.position;
    OptionsScript same;
    SetModalScript(RunOptionsScript, &same);
    TakeInvalidatedRects(dialog);
    TapControl(dialog, GraphOptionsButton);
    EXPECT_EQ(graphState.zoom, 2);
    EXPECT_EQ(graphState.position, position);
    EXPECT_TRUE(OnlyPlotInvalidated(dialog));
    OptionsScript other;
    other.tab = 0;
    SetModalScript(RunOptionsScript, &other);
    TapControl(dialog, GraphOptionsButton);
    EXPECT_EQ(currentRecording, 0);
    EXPECT_EQ(graphState.zoom, 1);
    EXPECT_EQ(graphState.positionMax, 299);
    EXPECT_EQ(graphState.position, 149);
    EXPECT_EQ(Text(GraphZoomLabel), L"1");
    EXPECT_EQ(BarPos(dialog, GraphZoomTrack), 0);
}

TEST_F(GraphTest, ColourPickedInTheOptionsDrawsTheCurve) {
    AppendRecording(1, 100, [](int i, RecordValues& v) { v.voltage = i < 50 ? 0 : 100; });
    LabelsOff();
    Open();
    OptionsScript script;
    script.colourRow = 1;
    script.swatch = PickerFirstSwatch + 12;  // white
    SetModalScript(RunOptionsScript, &script);
    TapControl(dialog, GraphOptionsButton);
    // The picker stores the swatch offset from PickerFirstSwatch as the row's colour index, and
    // the curve at value 0 on row 223 is painted in it.
    EXPECT_EQ(viewSettings.colorIndex[1], 12);
    Image image = Paint();
    EXPECT_EQ(image.at(6 + 60, 223), 0xFFFFFFu);
}

// ---------------------------------------------------------------------------
// The plot alone as a picture (zeb-cli plot)

const PlotItem* CurveOf(const PlotPicture& p, Color color) {
    for (const PlotItem& item : p.items) {
        if (item.kind == PlotLine && item.color == color && item.points.size() > 2) return &item;
    }
    return nullptr;
}

// The texts of the picture that stand in its rows from top on, in drawing order.
std::vector<const PlotItem*> TextsBelow(const PlotPicture& p, int top) {
    std::vector<const PlotItem*> texts;
    for (const PlotItem& item : p.items) {
        if (item.kind == PlotText && item.y >= top) texts.push_back(&item);
    }
    return texts;
}

// True if some two-point horizontal segment starts at (x, y), as a grid dash does.
bool HasDashAt(const PlotPicture& p, int x, int y) {
    for (const PlotItem& item : p.items) {
        if (item.kind == PlotLine && item.points.size() == 2 && item.points[0].x == x && item.points[0].y == y &&
            item.points[1].y == y) {
            return true;
        }
    }
    return false;
}

class PlotPictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        DefaultViewSettings();
        StartStore();
    }
    // A first recording of ten samples, then one whose drive voltage climbs
    // by one step per sample, 100 ms apart.
    void TwoRecordings(int count) {
        AppendRecording(1, 10, [](int, RecordValues& v) { v.voltage = 700; });
        AppendRecording(2, count, [](int i, RecordValues& v) { v.voltage = (int16_t)i; });
    }
    // from and to are seconds, and -1 leaves the end open. A failure shows the problem text in the
    // test output.
    PlotPicture Build(int width, int height, double from = -1, double to = -1) {
        PlotPicture p;
        std::wstring problem;
        EXPECT_TRUE(BuildPlotPicture(PlotRequest{0, width, height, from, to}, &p, &problem)) << Narrow(problem);
        return p;
    }
    static std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }
};

// The whole recording fills the width, whether it has fewer samples than
// columns or many more, on the plot's rows: a value at the base lies one row
// above gridline 0, six rows above the plot's foot; gridline 10 is six rows
// below its top.
TEST_F(PlotPictureTest, TheWholeRecordingFillsTheWidth) {
    for (int count : {50, 300, 1000}) {
        SCOPED_TRACE(count);
        StartStore();
        TwoRecordings(count);
        PlotPicture p = Build(300, 200);
        EXPECT_EQ(p.firstSample, 10u);
        EXPECT_EQ(p.endSample, 10u + (uint32_t)count);
        EXPECT_EQ(p.firstSeconds, 0.0);
        EXPECT_NEAR(p.lastSeconds, (count - 1) * 0.1, 1e-9);
        EXPECT_EQ(p.plot.bottom, 200 - 18);
        const PlotItem* curve = CurveOf(p, green);
        ASSERT_NE(curve, nullptr);
        ASSERT_EQ(curve->points.size(), 300u);
        EXPECT_EQ(curve->points.front().x, 0);
        EXPECT_EQ(curve->points.back().x, 299);
        EXPECT_EQ(curve->points.front().y, 182 - 7);
        // The voltage only climbs, so the curve's y never increases from left to right.
        for (size_t i = 1; i < curve->points.size(); i++) EXPECT_LE(curve->points[i].y, curve->points[i - 1].y) << i;
        EXPECT_LT(curve->points.back().y, curve->points.front().y - 10);
        EXPECT_TRUE(HasDashAt(p, 2, 182 - 6));
        EXPECT_TRUE(HasDashAt(p, 2, 6));
    }
    // Ten steps over 500 samples climbing to 499 reach gridline 5 at the end.
    StartStore();
    TwoRecordings(500);
    PlotPicture p = Build(300, 200);
    int fullScale = 182 - 12;
    // DecadeScale(0, 499) spans 1000, so 499 rises 170 * 499 / 1000 = 84 rows above 175, to about
    // y 91.
    EXPECT_NEAR(CurveOf(p, green)->points.back().y, 182 - 7 - fullScale * 499 / 1000, 1);
}

// --from and --to choose samples by their time; the axis marks whole steps
// of the part, its first and last label kept inside the picture.
TEST_F(PlotPictureTest, APartIsChosenBySeconds) {
    TwoRecordings(100);
    struct Case {
        double from, to;
        uint32_t first, end;
    };
    // Samples are 100 ms apart and the recording starts at index 10. From 2.0 to 5.0 s covers
    // samples 20..50, or 30..61 with the end exclusive. The first sample at or after 8.55 s is 8.6
    // s, index 96. From -1 to 0.05 s keeps sample 0 alone.
    for (const Case& c : {Case{2.0, 5.0, 30, 61}, Case{8.55, -1, 96, 110}, Case{-1, 0.05, 10, 11}, Case{0, 9.9, 10, 110}}) {
        SCOPED_TRACE(std::to_string(c.from) + " " + std::to_string(c.to));
        PlotPicture p = Build(300, 200, c.from, c.to);
        EXPECT_EQ(p.firstSample, c.first);
        EXPECT_EQ(p.endSample, c.end);
        ASSERT_NE(CurveOf(p, green), nullptr);
        EXPECT_EQ(CurveOf(p, green)->points.size(), 300u);
    }
    PlotPicture p = Build(300, 200, 2.0, 5.0);
    std::vector<const PlotItem*> axis = TextsBelow(p, p.plot.bottom);
    // The part from 2 to 5 s gets one axis label per whole second. The first is left-aligned at x
    // 0 and the last right-aligned at 299, so neither is cut off.
    ASSERT_EQ(axis.size(), 4u);
    const wchar_t* labels[] = {L"2 s", L"3 s", L"4 s", L"5 s"};
    for (size_t i = 0; i < axis.size(); i++) EXPECT_EQ(axis[i]->text, labels[i]);
    EXPECT_EQ(axis.front()->x, 0);
    EXPECT_EQ(axis.front()->align, AlignLeft);
    EXPECT_EQ(axis.back()->x, 299);
    EXPECT_EQ(axis.back()->align, AlignRight);

    PlotPicture none;
    std::wstring problem;
    // A start at 20 s lies past the last sample at 9.9 s, so the call fails and the problem text
    // names the recording's time range. Request 3 fails as well.
    EXPECT_FALSE(BuildPlotPicture(PlotRequest{0, 300, 200, 20, -1}, &none, &problem));
    EXPECT_NE(problem.find(L"kein Datensatz"), std::wstring::npos);
    EXPECT_NE(problem.find(L"0.000 bis 9.900 s"), std::wstring::npos) << Narrow(problem);
    EXPECT_FALSE(BuildPlotPicture(PlotRequest{3, 300, 200, -1, -1}, &none, &problem));
}

// The labels and the time are those of the sample under the centre column,
// as the dialog shows them: values at the right edge, time at the top.
TEST_F(PlotPictureTest, LabelsShowTheSampleUnderTheCentreLine) {
    // Sample 500 lies at 50.0 s and has raw voltage 500, shown as 5.00 V. Its value label is
    // right-aligned at x 200 and its time centred at x 100 on the top row.
    TwoRecordings(1000);
    PlotPicture p = Build(200, 160);
    bool value = false, time = false;
    for (const PlotItem& item : p.items) {
        if (item.kind != PlotText) continue;
        if (item.text == L"5.00 (V)") {
            value = true;
            EXPECT_EQ(item.color, green);
            EXPECT_EQ(item.x, 200);
            EXPECT_EQ(item.align, AlignRight);
        }
        if (item.text == L"50.000 (s)") {
            time = true;
            EXPECT_EQ(item.x, 100);
            EXPECT_EQ(item.y, 0);
        }
    }
    EXPECT_TRUE(value);
    EXPECT_TRUE(time);
    viewSettings.timeShown = 0;
    viewSettings.valueShown[1] = 0;
    for (const PlotItem& item : Build(200, 160).items) {
        EXPECT_NE(item.text, L"5.00 (V)");
        EXPECT_NE(item.text, L"50.000 (s)");
    }
}

// The picture is written as PNG through the drawing of the platform and as
// SVG text, each at the size asked.
TEST_F(PlotPictureTest, PngAndSvgHaveTheSizeAsked) {
    TwoRecordings(400);
    PlotPicture p = Build(320, 180);
    // ZEB_TEST_DIR chooses where the files go, /tmp when it is unset.
    std::string dir = std::getenv("ZEB_TEST_DIR") ? std::getenv("ZEB_TEST_DIR") : "/tmp";
    for (int scale : {1, 2}) {
        std::string path = dir + "/plot-" + std::to_string(scale) + ".png";
        ASSERT_TRUE(SavePlotPicturePng(p, path.c_str(), scale));
        EXPECT_EQ(PngSize(path), std::make_pair(320 * scale, 180 * scale));
    }
    // Saving into a folder that does not exist must fail.
    EXPECT_FALSE(SavePlotPicturePng(p, (dir + "/no-such-folder/plot.png").c_str(), 1));

    std::string svg = PlotPictureSvg(p, 2);
    EXPECT_TRUE(WellFormedXml(svg));
    // The SVG's width and height carry the scale, while the viewBox keeps the picture's own 320 by
    // 180 units.
    EXPECT_NE(svg.find("width=\"640\" height=\"360\" viewBox=\"0 0 320 180\""), std::string::npos);
    EXPECT_NE(svg.find(">2.00 (V)</text>"), std::string::npos);
    EXPECT_NE(svg.find(">20.000 (s)</text>"), std::string::npos);
    size_t curve = svg.find("stroke=\"#00ff00\"");
    ASSERT_NE(curve, std::string::npos);
    // Searches back from the green stroke to the points attribute before it. With one point per
    // column, the 320 points give 320 commas.
    size_t start = svg.rfind("points=\"", curve);
    std::string points = svg.substr(start, curve - start);
    EXPECT_EQ(std::count(points.begin(), points.end(), ','), 320);
}

}  // namespace
