// The analysis picture as a modeller reads it: its pixels through the
// platform's drawing (a spike that survives any zoom, the cursors' lines where
// the cursors are), its table's texts, the hit tests a window will use, its
// layout from small screens to large ones, and the PNG and SVG files of it.
#include "model/store.h"
#include "platform/truetype_text.h"
#include "settings/settings.h"
#include "support/file_text.h"
#include "support/views_fixture.h"
#include "support/xml_check.h"
#include "views/analysis_view.h"

#include <gtest/gtest.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string TestPath(const std::string& name) {
    const char* dir = std::getenv("ZEB_TEST_DIR");
    return std::string(dir ? dir : "/tmp") + "/" + name;
}

std::string Narrow(const std::wstring& text) { return Utf8Of(text); }

// A decoded picture, 0x00RRGGBB per pixel.
struct Pixels {
    int width = 0, height = 0;
    std::vector<uint32_t> at;
    uint32_t operator()(int x, int y) const { return at[(size_t)y * width + x]; }
};

Pixels DecodePng(const std::string& path) {
    Pixels p;
    int channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &p.width, &p.height, &channels, 3);
    if (!data) return Pixels{};
    p.at.resize((size_t)p.width * p.height);
    for (size_t i = 0; i < p.at.size(); i++) p.at[i] = (uint32_t)data[3 * i] << 16 | (uint32_t)data[3 * i + 1] << 8 | data[3 * i + 2];
    stbi_image_free(data);
    return p;
}

// The picture of the state drawn through the platform into a PNG, read back.
Pixels Draw(const AnalysisState& s, int width, int height, const std::string& name) {
    PlotPicture picture;
    std::wstring problem;
    EXPECT_TRUE(BuildAnalysisPicture(s, width, height, &picture, &problem)) << Narrow(problem);
    std::string path = TestPath(name);
    EXPECT_TRUE(SavePlotPicturePng(picture, path.c_str(), 1));
    return DecodePng(path);
}

const Color Blue = 0x0000FF, Green = 0x00FF00, CursorA = 0x000000, CursorB = MakeColor(200, 0, 0);
const Color PowerOrange = MakeColor(230, 120, 0);
enum : int { Count = 5000, Spike = 2873 };
const uint16_t VoltageAndCurrent = (1u << 1) | (1u << 2);

// The plot column of a time, as the picture maps the view onto its columns.
int ColumnOf(const AnalysisLayout& l, const AnalysisState& s, double seconds) {
    int columns = l.plot.right - l.plot.left;
    return l.plot.left + (int)std::lround((seconds - s.fromSeconds) * (columns - 1) / (s.toSeconds - s.fromSeconds));
}

// The topmost row of a colour in a column of the plot, or -1.
int TopmostOf(const Pixels& p, const AnalysisLayout& l, int x, Color color) {
    for (int y = l.plot.top; y < l.plot.bottom; y++) {
        if (p(x, y) == color) return y;
    }
    return -1;
}

int BottommostOf(const Pixels& p, const AnalysisLayout& l, int x, Color color) {
    for (int y = l.plot.bottom - 1; y >= l.plot.top; y--) {
        if (p(x, y) == color) return y;
    }
    return -1;
}

class AnalysisPicture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LoadSettings(); }
    void SetUp() override {
        DefaultViewSettings();
        StartStore();
        appSettings.germanCsv = false;
    }
    // 5000 samples 100 ms apart at 12 V and 1.5 A, with a single sample of
    // 40 A at 9 V.
    AnalysisState Flight() {
        AppendRecording(1, Count, [](int i, RecordValues& v) {
            v.voltage = (int16_t)(i == Spike ? 900 : 1200);
            v.current = i == Spike ? 4000 : 150;
            v.rxVoltage = 500;
        });
        AnalysisState s = AnalysisStateOf(0);
        s.shownCurves = VoltageAndCurrent;
        return s;
    }
};

// Whether all of the flight is in view or a few seconds of it, the spike
// reaches up in its own column and the dip down, and no other column
// comes near either.
TEST_F(AnalysisPicture, ASpikeOfOneSampleSurvivesEveryZoom) {
    AnalysisState whole = Flight();
    struct View {
        double from, to;
        int width, height;
    } views[] = {{0, 499.9, 800, 480}, {0, 499.9, 1920, 1080}, {200, 400, 1024, 600}, {285, 290, 800, 480}};
    for (const View& v : views) {
        AnalysisState s = whole;
        s.fromSeconds = v.from;
        s.toSeconds = v.to;
        std::string where = std::to_string(v.from) + ".." + std::to_string(v.to) + " at " + std::to_string(v.width);
        Pixels p = Draw(s, v.width, v.height, "spike.png");
        ASSERT_EQ(p.width, v.width) << where;
        AnalysisLayout l = LayOutAnalysis(s, v.width, v.height);
        int spike = ColumnOf(l, s, Spike / 10.0), middle = (l.plot.top + l.plot.bottom) / 2;
        int high = TopmostOf(p, l, spike, Blue), low = BottommostOf(p, l, spike, Green);
        EXPECT_GE(high, l.plot.top) << where;
        EXPECT_LT(high, l.plot.top + (l.plot.bottom - l.plot.top) / 10) << where;
        EXPECT_GT(low, l.plot.bottom - (l.plot.bottom - l.plot.top) / 10) << where;
        bool zoomedIn = v.to - v.from < 10;
        for (int x = l.plot.left; x < l.plot.right; x++) {
            // Zoomed in, the lines to and from the spike rise over the
            // columns between its neighbours.
            if (zoomedIn ? std::abs(x - spike) * 50 <= l.plot.right - l.plot.left : x == spike) continue;
            int top = TopmostOf(p, l, x, Blue);
            ASSERT_TRUE(top < 0 || top > middle) << where << " column " << x;
            int bottom = BottommostOf(p, l, x, Green);
            ASSERT_TRUE(bottom < middle) << where << " column " << x;
        }
    }
}

// The cursors are lines across the plot in their columns and nowhere else;
// the table gives their times and the span between them.
TEST_F(AnalysisPicture, CursorLinesWhereTheCursorsAreAndTheTableOfTheirSpan) {
    AnalysisState s = Flight();
    s.hasCursorA = s.hasCursorB = true;
    s.cursorA = 1000;
    s.cursorB = 3000;
    Pixels p = Draw(s, 1280, 720, "cursors.png");
    AnalysisLayout l = LayOutAnalysis(s, 1280, 720);
    const struct {
        int which;
        double seconds;
        Color color;
    } cursors[] = {{0, 100.0, CursorA}, {1, 300.0, CursorB}};
    for (const auto& c : cursors) {
        int x = ColumnOf(l, s, c.seconds);
        EXPECT_EQ(AnalysisCursorColumn(s, l, c.which), x);
        int on = 0, beside = 0;
        for (int y = l.plot.top; y < l.plot.bottom; y++) {
            on += p(x, y) == c.color;
            beside += p(x - 1, y) == c.color || p(x + 1, y) == c.color;
        }
        EXPECT_GE(on, l.plot.bottom - l.plot.top - 4) << c.which;
        EXPECT_EQ(beside, 0) << c.which;
    }
    std::vector<std::wstring> lines = AnalysisTableLines(s);
    std::vector<std::string> expected = {
        "Zeit A\t1:40.0", "Zeit B\t5:00.0", "Δt\t3:20.0", "Kanal\tA\tB\tB − A\tMin\tMax\tMittel",
        "Spannung (V)\t12.00\t12.00\t0.00\t9.00\t12.00\t12.00", "Strom (A)\t1.50\t1.50\t0.00\t1.50\t40.00\t1.52",
        // 0.1 s x (1999 x 1.5 A + 40 A) = 303.85 As; 18 W, and 360 W once.
        "Kapazität (mAh)\t84.40", "Energie (Wh)\t1.009", "Mittlere Leistung (W)\t18.17", "Spitzenleistung (W)\t360.00"};
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < lines.size(); i++) EXPECT_EQ(Narrow(lines[i]), expected[i]);

    // Without B the table is of the part in view.
    s.hasCursorB = false;
    s.fromSeconds = 250;
    s.toSeconds = 260;
    lines = AnalysisTableLines(s);
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(Narrow(lines[0]), "Anfang\t4:10.0");
    EXPECT_EQ(Narrow(lines[1]), "Ende\t4:20.0");
    EXPECT_EQ(Narrow(lines[5]), "Strom (A)\t1.50\t1.50\t0.00\t1.50\t1.50\t1.50");
}

// What a window asks of a point: the sample under a click, the cursor near
// the pointer, the legend entry under it.
TEST_F(AnalysisPicture, HitTests) {
    AnalysisState s = Flight();
    s.hasCursorA = s.hasCursorB = true;
    s.cursorA = 1000;
    s.cursorB = 1100;
    const int W = 1000, H = 600;
    AnalysisLayout l = LayOutAnalysis(s, W, H);
    int middle = (l.plot.top + l.plot.bottom) / 2, a = ColumnOf(l, s, 100.0), b = ColumnOf(l, s, 110.0);
    ASSERT_GT(b - a, 10);
    uint32_t perColumn = Count / (uint32_t)(l.plot.right - l.plot.left) + 1;
    struct Click {
        int x, y;
        bool onPlot;
        uint32_t sample;
    } clicks[] = {{l.plot.left, middle, true, 0},
                  {l.plot.right - 1, l.plot.top, true, Count - 1},
                  {ColumnOf(l, s, Spike / 10.0), l.plot.bottom - 1, true, Spike},
                  {l.plot.left - 1, middle, false, 0},
                  {l.plot.right, middle, false, 0},
                  {l.plot.left + 5, l.plot.bottom, false, 0}};
    for (const Click& c : clicks) {
        uint32_t sample = 12345;
        ASSERT_EQ(AnalysisSampleAt(s, l, c.x, c.y, &sample), c.onPlot) << c.x << "," << c.y;
        if (c.onPlot) {
            EXPECT_LE(std::abs((long)sample - (long)c.sample), (long)perColumn / 2 + 1) << c.x;
        }
    }
    struct Near {
        int x, y, cursor;
    } near[] = {{a, middle, 0},     {a + 4, middle, 0},  {a - 4, l.plot.top, 0}, {a - 5, middle, -1},
                {a + 5, middle, -1}, {b, middle, 1},      {b - 2, middle, 1},     {(a + b) / 2, middle, -1},
                {a, l.plot.bottom, -1}, {a, l.plot.top - l.cell, 0},  {a, l.plot.top - 2 * l.cell - 3, -1}};
    for (const Near& n : near) EXPECT_EQ(AnalysisCursorNear(s, l, n.x, n.y), n.cursor) << n.x - a << "," << n.y;
    // Of two cursors within reach the nearer one is taken.
    ASSERT_TRUE(AnalysisSampleAt(s, l, a + 3, middle, &s.cursorB));
    EXPECT_EQ(AnalysisCursorNear(s, l, a + 1, middle), 0);
    EXPECT_EQ(AnalysisCursorNear(s, l, a + 2, middle), 1);
    // Every curve has its entry, shown or not; between entries there is none.
    ASSERT_EQ(l.legendCount, AnalysisCurveCount);
    for (int i = 0; i < l.legendCount; i++) {
        const Rect& box = l.legend[i].box;
        EXPECT_EQ(AnalysisLegendAt(l, (box.left + box.right) / 2, (box.top + box.bottom) / 2), l.legend[i].curve);
        EXPECT_EQ(AnalysisLegendAt(l, box.right, box.top), -1);
    }
    EXPECT_EQ(AnalysisLegendAt(l, l.plot.left + 10, middle), -1);
}

// Power and the capacity used so far are curves and rows of their own; a
// hidden curve leaves no pixel.
TEST_F(AnalysisPicture, DerivedCurvesOfPowerAndCapacity) {
    // 0..4 A at 10 V, 100 ms apart: 0, 10 .. 40 W; 0.1 s x 1, 2, 3, 4 A.
    AppendRecording(1, 5, [](int i, RecordValues& v) {
        v.voltage = 1000;
        v.current = 100 * i;
    });
    AnalysisState s = AnalysisStateOf(0);
    s.shownCurves = (1u << PowerCurve) | (1u << CapacityCurve);
    std::vector<std::wstring> lines = AnalysisTableLines(s);
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(Narrow(lines[4]), "Leistung (W)\t0.00\t40.00\t40.00\t0.00\t40.00\t20.00");
    EXPECT_EQ(Narrow(lines[5]), "Kapazität (mAh)\t0.00\t0.28\t0.28\t0.00\t0.28\t0.11");
    EXPECT_EQ(Narrow(lines[6]), "Kapazität (mAh)\t0.28");
    AnalysisLayout l = LayOutAnalysis(s, 800, 480);
    auto orange = [&](const Pixels& p) {
        int n = 0;
        for (int y = l.plot.top; y < l.plot.bottom; y++) {
            for (int x = l.plot.left; x < l.plot.right; x++) n += p(x, y) == PowerOrange;
        }
        return n;
    };
    EXPECT_GE(orange(Draw(s, 800, 480, "derived.png")), l.plot.right - l.plot.left - 2);
    s.shownCurves = 1u << CapacityCurve;
    EXPECT_EQ(orange(Draw(s, 800, 480, "derived.png")), 0);
}

// A second flight laid over the first starts where the first starts, drawn
// halfway to the plot's ground, and the value axes take its values in.
TEST_F(AnalysisPicture, OverlayAlignedAtItsStartAndDrawnLighter) {
    AppendRecording(1, 200, [](int, RecordValues& v) { v.current = 150; });
    AppendRecording(2, 100, [](int i, RecordValues& v) {
        v.timeMs = 50000 + (uint32_t)i * 100;
        v.current = 2000;
    });
    AnalysisState s = AnalysisStateOf(0);
    s.shownCurves = 1u << 2;
    const Color lighter = MakeColor(0x60, 0x60, 0xDF);
    Pixels alone = Draw(s, 800, 480, "alone.png");
    AnalysisLayout single = LayOutAnalysis(s, 800, 480);
    for (int x = single.plot.left; x < single.plot.right; x++) EXPECT_LT(TopmostOf(alone, single, x, lighter), 0) << x;
    s.overlay = 1;
    Pixels both = Draw(s, 800, 480, "overlay.png");
    AnalysisLayout l = LayOutAnalysis(s, 800, 480);
    int end = ColumnOf(l, s, 9.9), middle = (l.plot.top + l.plot.bottom) / 2;
    for (int x = l.plot.left; x < l.plot.right; x++) {
        // 20 A over 1.5 A: high in the plot over the overlay's 9.9 seconds.
        int top = TopmostOf(both, l, x, lighter);
        if (x <= end) {
            EXPECT_TRUE(top >= l.plot.top && top < middle) << x;
        } else if (x > end + 1) {
            EXPECT_LT(top, 0) << x;
        }
    }
    EXPECT_GT(BottommostOf(both, l, l.plot.left + 5, Blue), middle);
}

// From a small screen to a large one the parts lie side by side within
// the picture, the plot keeping a good part of the width.
TEST_F(AnalysisPicture, LayoutFromSmallScreensToLargeOnes) {
    AnalysisState s = Flight();
    s.shownCurves = (1u << AnalysisCurveCount) - 1;
    s.hasCursorA = s.hasCursorB = true;
    s.cursorB = 4000;
    const struct {
        int width, height;
    } sizes[] = {{800, 480}, {1024, 600}, {1366, 768}, {1920, 1080}, {3840, 2160}};
    for (const auto& size : sizes) {
        AnalysisLayout l = LayOutAnalysis(s, size.width, size.height);
        std::string where = std::to_string(size.width) + "x" + std::to_string(size.height);
        EXPECT_GT(l.plot.left, 0) << where;
        EXPECT_GE(l.plot.right - l.plot.left, size.width / 4) << where;
        EXPECT_GE(l.plot.bottom - l.plot.top, size.height / 2) << where;
        EXPECT_LT(l.plot.bottom, size.height) << where;
        EXPECT_GT(l.table.left, l.plot.right) << where;
        EXPECT_LE(l.table.right, size.width) << where;
        for (int i = 0; i < l.legendCount; i++) {
            EXPECT_LE(l.legend[i].box.right, l.table.left) << where;
            EXPECT_LT(l.legend[i].box.bottom, l.plot.top) << where;
        }
        PlotPicture picture;
        std::wstring problem;
        ASSERT_TRUE(BuildAnalysisPicture(s, size.width, size.height, &picture, &problem));
        // Every text starts and ends inside the picture.
        for (const PlotItem& item : picture.items) {
            if (item.kind != PlotText) continue;
            int w = TrueTypeTextWidth(item.fontHeight, false, item.text.c_str());
            int left = item.align == AlignLeft ? item.x : item.align == AlignCenter ? item.x - w / 2 : item.x - w;
            EXPECT_GE(left, 0) << where << " " << Narrow(item.text);
            EXPECT_LE(left + w, size.width) << where << " " << Narrow(item.text);
            EXPECT_LE(item.y + item.fontHeight, size.height) << where << " " << Narrow(item.text);
        }
    }
}

// The SVG holds the same drawing: the curves as polylines in their colours,
// the legend's and the table's texts, the cursors' letters.
TEST_F(AnalysisPicture, SvgOfTheSameDrawing) {
    AnalysisState s = Flight();
    s.hasCursorA = s.hasCursorB = true;
    s.cursorA = 1000;
    s.cursorB = 3000;
    PlotPicture picture;
    std::wstring problem;
    ASSERT_TRUE(BuildAnalysisPicture(s, 1280, 720, &picture, &problem));
    std::string svg = PlotPictureSvg(picture, 1);
    EXPECT_TRUE(WellFormedXml(svg));
    EXPECT_NE(svg.find("width=\"1280\" height=\"720\" viewBox=\"0 0 1280 720\""), std::string::npos);
    for (const char* text : {">Strom (A)</text>", ">Spannung (V)</text>", ">Leistung (W)</text>", ">A</text>", ">B</text>",
                             ">Kanal</text>", ">84.40</text>", ">360.00</text>", ">(A)</text>", ">(V)</text>"}) {
        EXPECT_NE(svg.find(text), std::string::npos) << text;
    }
    EXPECT_NE(svg.find("stroke=\"#0000ff\""), std::string::npos);
    EXPECT_NE(svg.find("stroke=\"#00ff00\""), std::string::npos);
    std::wstring none;
    PlotPicture empty;
    EXPECT_FALSE(BuildAnalysisPicture(AnalysisStateOf(3), 800, 480, &empty, &none));
    EXPECT_FALSE(none.empty());
}

// The PNG is compressed and decodes with a decoder of its own to the
// size asked and the colours drawn.
TEST_F(AnalysisPicture, PngDecodesToTheSizeAndColours) {
    AnalysisState s = Flight();
    Pixels p = Draw(s, 1920, 1080, "full.png");
    ASSERT_EQ(p.width, 1920);
    ASSERT_EQ(p.height, 1080);
    AnalysisLayout l = LayOutAnalysis(s, 1920, 1080);
    EXPECT_EQ(p(l.plot.left + 1, l.plot.top + 1), PlotBackground);
    EXPECT_EQ(p(1919, 1079), 0xFFFFFFu);
    EXPECT_LT(ReadFileText(TestPath("full.png")).size(), (size_t)1920 * 1080 * 3 / 20);
}

#ifdef ZEB_TESTS_WITHOUT_QT
// Without Qt a picture's text is the carried face, its edges smoothed: as
// wide as the face's advances make it, not a cell per character.
TEST_F(AnalysisPicture, PictureTextInTheCarriedFace) {
    DrawContext* dc = BeginPicture(300, 40, 1);
    ASSERT_NE(dc, nullptr);
    HFont font = CreateFontOfHeight(24, L"Arial");
    UseFont(dc, font);
    SetTextColor(dc, 0x000000);
    SetBackColor(dc, 0xFFFFFF);
    DrawTextAt(dc, 10, 5, L"Kapazität (mAh)");
    std::string path = TestPath("text.png");
    ASSERT_TRUE(SavePicturePng(dc, path.c_str()));
    EndPicture(dc);
    DestroyFont(font);
    Pixels p = DecodePng(path);
    ASSERT_EQ(p.width, 300);
    int first = 300, last = -1, grey = 0;
    for (int y = 0; y < p.height; y++) {
        for (int x = 0; x < p.width; x++) {
            if (p(x, y) == 0xFFFFFFu) continue;
            first = std::min(first, x);
            last = std::max(last, x);
            grey += p(x, y) != 0;
        }
    }
    int advance = TrueTypeTextWidth(24, false, L"Kapazität (mAh)");
    EXPECT_NEAR(last + 1 - first, advance, 4);
    EXPECT_LE(first, 12);
    EXPECT_GT(grey, 20);
}
#endif

}  // namespace
