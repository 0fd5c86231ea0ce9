// The store the benchmarks of the views and of the whole app work on: one
// long flight of 65535 samples, a full logger memory, in which every channel
// moves, so that every row of the graph is scaled and drawn.
#pragma once

#include "link/serial_link.h"
#include "model/store.h"
#include "platform/platform.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

inline void PutBenchField(int offset, int value) {
    frameBuffer[offset] = (uint8_t)(value & 0xFF);
    frameBuffer[offset + 1] = (uint8_t)((value >> 8) & 0xFF);
}

// Fills the store; false when it cannot grow.
inline bool FillLongFlight() {
    CreateStore(3);
    for (int i = 0; i < MaxSamples; i++) {
        double t = i / 50.0;
        std::memset(frameBuffer, 0, FrameSize);
        uint32_t ms = (uint32_t)i * 100u;
        for (int b = 0; b < 4; b++) frameBuffer[b] = (uint8_t)(ms >> (8 * b));
        PutBenchField(RecRxWord, 500 + (int)(20 * std::sin(t)));
        PutBenchField(RecVoltage, 1200 - i / 100);
        PutBenchField(RecCurrentRaw, 2000 + (int)(1500 * std::sin(t / 3)));
        PutBenchField(RecRpmRaw, 20000 + (int)(15000 * std::sin(t / 3)));
        PutBenchField(RecAltitudeRaw, (int)(1500 + 1400 * std::sin(t / 40)) - 20000);
        PutBenchField(RecAnalog1, 200 + i / 500);
        PutBenchField(RecAnalog2, 150 + (int)(50 * std::cos(t)));
        PutBenchField(RecAnalog3, 300 - i / 700);
        if (AppendSample(frameBuffer) == AppendFailed) return false;
    }
    CloseRecordings();
    return true;
}

// The start of a benchmark of the views: offscreen, with a settings file in
// a folder of its own, which EndViewBench removes. False when it cannot start.
inline bool StartViewBench(int& argc, char** argv, std::string* folder) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    char dir[] = "/tmp/zeb-bench-XXXXXX";
    if (!mkdtemp(dir)) return false;
    *folder = dir;
    std::string settings = *folder + "/settings.ini";
    setenv("ZEB_SETTINGS", settings.c_str(), 1);
    return PlatformInit(argc, argv);
}

// The exit code after the benchmarks: 0 once the folder is gone.
inline int EndViewBench(const std::string& folder) {
    std::string cleanup = "rm -rf '" + folder + "'";
    return std::system(cleanup.c_str()) == 0 ? 0 : 1;
}
