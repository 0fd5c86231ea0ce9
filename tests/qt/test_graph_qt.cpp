// The graph as the app's scripted run pictures it with Qt: the pixels of the
// saved device screen.
#include "files/files.h"
#include "platform/testing.h"
#include "tests/support/views_fixture.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const uint32_t grey = 0xC0C0C0;
const uint32_t black = 0x000000;
const uint32_t green = 0x00FF00;  // row 1, drive voltage, with the default colours

// The app's scripted run opens a .lov file and the graph and saves the device
// screen: the plot sits at device pixels (6, 34) to (210, 256).
TEST(GraphSnapshot, TheAppShowsTheGraphOfAFile) {
    DefaultViewSettings();
    StartStore();
    AppendRecording(1, 400, [](int i, RecordValues& v) { v.voltage = (int16_t)(i < 200 ? 0 : 100); });
    std::string dir = std::getenv("ZEB_TEST_DIR");
    std::wstring lov(dir.begin(), dir.end());
    lov += L"/graph.lov";
    ASSERT_TRUE(WriteLovFile(lov.c_str(), nullptr));
    std::string png = dir + "/graph.png";
    std::string command = std::string("'") + ZEB_APP_PATH + "' --snapshot '" + png + "' --file '" + dir +
                          "/graph.lov' --steps '1100 1240' --dump 2>/dev/null";
    FILE* out = popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string dump;
    char line[256];
    while (std::fgets(line, sizeof line, out)) dump += line;
    EXPECT_EQ(pclose(out), 0);
    EXPECT_NE(dump.find("5506\t2\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("5502\t199 0..399\n"), std::string::npos) << dump;
    QImage image(QString::fromStdString(png));
    ASSERT_EQ(image.width(), 240);
    ASSERT_EQ(image.height(), 320);
    for (int x = 2; x <= 50; x++) {
        uint32_t expected = (x - 2) % 5 < 3 ? black : grey;
        EXPECT_EQ(image.pixel(6 + x, 26 + 224) & 0xFFFFFF, expected) << x;
    }
    // The curve at the base value, one device row above gridline 0.
    EXPECT_EQ(image.pixel(6 + 60, 26 + 223) & 0xFFFFFF, green);
}

// A scaled drawing context renders text at the scaled size, while lines,
// fills and bitmaps become blocks of whole logical pixels: the device on a
// screen at 1.5 or 2 keeps the plot's pixels and gets crisp labels.
TEST(ScaledDrawing, TextAtTheScaledSizeLinesAsBlocks) {
    std::string dir = std::getenv("ZEB_TEST_DIR");
    QImage pictures[2];
    for (int scale : {1, 2}) {
        DrawContext* dc = BeginPicture(60, 30, scale);
        ASSERT_NE(dc, nullptr);
        HPen pen = CreatePen(green);
        UsePen(dc, pen);
        Point line[] = {{0, 2}, {59, 20}};
        DrawPolyline(dc, line, 2);
        HFont font = CreateFontOfHeight(12, L"Arial");
        UseFont(dc, font);
        SetBackColor(dc, grey);
        SetTextColor(dc, black);
        DrawTextAt(dc, 30, 15, L"4.56 (V)");
        std::string path = dir + "/scaled-" + std::to_string(scale) + ".png";
        ASSERT_TRUE(SavePicturePng(dc, path.c_str()));
        EndPicture(dc);
        DestroyFont(font);
        DestroyPen(pen);
        pictures[scale - 1] = QImage(QString::fromStdString(path));
    }
    ASSERT_EQ(pictures[1].size(), QSize(120, 60));
    int blocks = 0, finer = 0;
    for (int y = 0; y < 30; y++) {
        for (int x = 0; x < 60; x++) {
            QRgb one = pictures[0].pixel(x, y) & 0xFFFFFF;
            bool textRow = y >= 15 && y < 27;
            bool same = true;
            for (int d = 0; d < 4; d++) same = same && (pictures[1].pixel(2 * x + d % 2, 2 * y + d / 2) & 0xFFFFFF) == one;
            if (!textRow) {
                EXPECT_TRUE(same) << x << "," << y;
                blocks++;
            } else if (!same) {
                finer++;
            }
        }
    }
    EXPECT_GT(blocks, 0);
    // Glyphs drawn at 24 pixels are not the 12-pixel glyphs stretched.
    EXPECT_GT(finer, 10);
}

}  // namespace
