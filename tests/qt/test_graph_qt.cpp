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

}  // namespace
