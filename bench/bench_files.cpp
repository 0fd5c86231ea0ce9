// How fast the whole logger memory (65535 samples) is saved as .lov, read
// back and saved as CSV, against copying a file of the .lov's size with a
// plain read and write loop in the same run. Prints the figures and how they
// stand against the goals: .lov write and read at least half the copy's
// speed, CSV at least 1 000 000 samples per second.
#include "files/files.h"

#include "link/serial_link.h"
#include "model/store.h"
#include "settings/settings.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string folder;
std::wstring lovPath, csvPath, copyPath;

// Bytes and seconds of the last run of each benchmark, for the summary.
struct Figure {
    double bytes;
    double samples;
    double seconds;     // wall clock, including the flush to the disk on close
    double cpuSeconds;  // processor time of this program
};
Figure copyFigure, lovWriteFigure, lovReadFigure, csvFigure;

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

void Put16(int offset, int value) {
    frameBuffer[offset] = (uint8_t)(value & 0xFF);
    frameBuffer[offset + 1] = (uint8_t)((value >> 8) & 0xFF);
}

// Ten flights with moving values, so every CSV column has digits to write.
void FillStore() {
    CreateStore(3);
    for (int i = 0; i < MaxSamples; i++) {
        int flight = i / 6554;
        uint32_t ms = (uint32_t)(i % 6554) * 125u;
        double t = ms / 1000.0;
        std::memset(frameBuffer, 0, FrameSize);
        for (int b = 0; b < 4; b++) frameBuffer[b] = (uint8_t)(ms >> (8 * b));
        frameBuffer[RecSensorFlags] = (uint8_t)(flight % 3 == 0 ? 0x10 : flight % 3 == 1 ? 0x40 : 0);
        frameBuffer[RecTag] = (uint8_t)(flight << 3);
        Put16(RecRxWord, 500 + (int)(20 * std::sin(t)));
        Put16(RecVoltage, 1200 - (i % 6554) / 20);
        Put16(RecCurrentRaw, 2000 + (int)(1500 * std::sin(t / 3)));
        Put16(RecRpmRaw, 20000 + (int)(15000 * std::sin(t / 3)));
        Put16(RecAltitudeRaw, (int)(1500 + 1400 * std::sin(t / 40)) - 20000);
        Put16(RecAnalog1, 200 + i % 500);
        Put16(RecAnalog2, 1500 + (int)(500 * std::cos(t)));
        Put16(RecAnalog3, 300 - i % 700);
        AppendSample(frameBuffer);
    }
    CloseRecordings();
}

long FileSize(const std::wstring& path) {
    PlatformFile* f = FileOpen(path.c_str(), "rb");
    if (!f) return 0;
    FileSeek(f, 0, 2);
    long size = FileTell(f);
    FileClose(f);
    return size;
}

// cp: 64 KB blocks read from one file and written to another.
bool CopyFile(const std::wstring& from, const std::wstring& to) {
    static uint8_t block[64 * 1024];
    PlatformFile* in = FileOpen(from.c_str(), "rb");
    PlatformFile* out = FileOpen(to.c_str(), "wb");
    bool ok = in && out;
    while (ok) {
        size_t got = FileRead(in, block, 1, sizeof block);
        if (got == 0) break;
        ok = FileWrite(out, block, 1, got) == got;
    }
    if (in) FileClose(in);
    if (out && FileClose(out) != 0) ok = false;
    return ok;
}

// Runs `step` as the benchmark's body and keeps the figures of the run.
template <typename Step>
void Measure(benchmark::State& state, Figure& figure, double bytes, Step step) {
    double seconds = 0, cpuSeconds = 0;
    int64_t rounds = 0;
    for (auto _ : state) {
        auto begin = std::chrono::steady_clock::now();
        std::clock_t cpuBegin = std::clock();
        if (!step()) state.SkipWithError("the file operation failed");
        cpuSeconds += (double)(std::clock() - cpuBegin) / CLOCKS_PER_SEC;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        rounds++;
    }
    figure = {bytes * (double)rounds, (double)MaxSamples * (double)rounds, seconds, cpuSeconds};
    state.SetBytesProcessed((int64_t)bytes * rounds);
    state.SetItemsProcessed((int64_t)MaxSamples * rounds);
}

void BM_CopyFile(benchmark::State& state) {
    Measure(state, copyFigure, (double)FileSize(lovPath), [] { return CopyFile(lovPath, copyPath); });
}

void BM_WriteLov(benchmark::State& state) {
    Measure(state, lovWriteFigure, (double)FileSize(lovPath), [] { return WriteLovFile(lovPath.c_str(), nullptr); });
}

void BM_ReadLov(benchmark::State& state) {
    Measure(state, lovReadFigure, (double)FileSize(lovPath), [] { return ReadLovFileNamed(lovPath.c_str(), nullptr); });
}

void BM_WriteCsv(benchmark::State& state) {
    Measure(state, csvFigure, (double)FileSize(csvPath), [] { return WriteCsvFile(csvPath.c_str(), nullptr); });
}

BENCHMARK(BM_CopyFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteLov)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadLov)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteCsv)->Unit(benchmark::kMillisecond)->UseRealTime();

void PrintFigure(const char* what, const Figure& f, const Figure* copy) {
    if (f.seconds <= 0) return;
    double megabytes = f.bytes / f.seconds / 1e6;
    std::printf("%-10s %8.1f MB/s %12.0f samples/s (processor time alone: %.0f samples/s)", what, megabytes,
                f.samples / f.seconds, f.cpuSeconds > 0 ? f.samples / f.cpuSeconds : 0.0);
    if (copy && copy->seconds > 0) {
        double ratio = megabytes / (copy->bytes / copy->seconds / 1e6);
        std::printf("   %.2f x copy (goal >= 0.50: %s)", ratio, ratio >= 0.5 ? "met" : "MISSED");
    }
    std::printf("\n");
}

void PrintSummary() {
    std::printf("\n65535 samples, .lov %ld bytes, CSV %ld bytes\n", FileSize(lovPath), FileSize(csvPath));
    PrintFigure("copy", copyFigure, nullptr);
    PrintFigure(".lov write", lovWriteFigure, &copyFigure);
    PrintFigure(".lov read", lovReadFigure, &copyFigure);
    PrintFigure("CSV write", csvFigure, nullptr);
    if (csvFigure.seconds > 0) {
        double rate = csvFigure.samples / csvFigure.seconds;
        std::printf("CSV goal >= 1000000 samples/s: %s (wall clock; on a busy machine the flush to\n"
                    "the disk on close dominates, see the processor time)\n", rate >= 1e6 ? "met" : "MISSED");
    }
}

}  // namespace

int main(int argc, char** argv) {
    // ZEB_BENCH_DIR picks the disk to measure on (default /tmp).
    const char* base = std::getenv("ZEB_BENCH_DIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/zeb-bench-XXXXXX";
    std::vector<char> dir(pattern.begin(), pattern.end());
    dir.push_back('\0');
    if (!mkdtemp(dir.data())) return 2;
    folder = dir.data();
    lovPath = Wide(folder + "/flights.lov");
    csvPath = Wide(folder + "/flights.csv");
    copyPath = Wide(folder + "/copy.lov");
    std::wcscpy(appSettings.comPort, L"COM1:");
    appSettings.germanCsv = true;
    std::wcscpy(appSettings.analogName[0], L"Temperatur");
    std::wcscpy(appSettings.analogName[1], L"Spannung 2");
    std::wcscpy(appSettings.analogName[2], L"Spannung 3");
    FillStore();
    // The files exist before the first run, so that every benchmark knows its size.
    if (!WriteLovFile(lovPath.c_str(), nullptr) || !WriteCsvFile(csvPath.c_str(), nullptr)) return 1;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();
    std::string cleanup = "rm -rf '" + folder + "'";
    return std::system(cleanup.c_str()) == 0 ? 0 : 1;
}
