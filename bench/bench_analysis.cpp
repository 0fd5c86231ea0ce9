// What the analysis of a flight computes before it draws, over a full memory
// of 65535 samples at 1920 pixel columns: the figures of a span (each cursor
// move), the minimum and maximum per column of all eight channels (each wheel
// step), and both together. Each is printed beside its share of one frame at
// 120 Hz (8.3 ms), the budget of a whole paint.
#include "views/analysis.h"

#include "bench/long_flight.h"
#include "model/span.h"
#include "model/store.h"
#include "platform/platform.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

const double FrameMs = 1000.0 / 120.0;
const int Columns = 1920;

uint32_t Count() { return RecordingSampleCount(0); }
double LastMs() { return (double)SampleTimeMs(sampleStore.samples[Count() - 1]); }

// Runs `work` per iteration and adds its share of a 120 Hz frame.
template <typename Work>
void Measure(benchmark::State& state, Work work) {
    double totalMs = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        work();
        totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["ofFrame120Hz"] = state.iterations() ? totalMs / (double)state.iterations() / FrameMs : 0;
}

void SpanFiguresWholeRecording(benchmark::State& state) {
    SpanFigures f;
    Measure(state, [&] {
        ComputeSpanFigures(0, 0, Count() - 1, &f);
        benchmark::DoNotOptimize(f.capacity);
    });
}

void SpanTableWholeRecording(benchmark::State& state) {
    SpanFigures f;
    Measure(state, [&] {
        ComputeSpanFigures(0, 0, Count() - 1, &f);
        std::vector<std::wstring> lines = SpanTableLines(f);
        benchmark::DoNotOptimize(lines.data());
    });
}

// The eight channels between two times, as a paint of that view needs them.
void Envelopes(benchmark::State& state, double fromMs, double toMs) {
    static Envelope envelopes[ChannelCount];
    Measure(state, [&] {
        for (int c = 0; c < ChannelCount; c++) {
            BuildEnvelope(sampleStore.samples, Count(), c, fromMs, toMs, Columns, &envelopes[c]);
        }
        benchmark::DoNotOptimize(envelopes[0].columns.data());
    });
}

void EnvelopesWholeRecording(benchmark::State& state) { Envelopes(state, 0, LastMs()); }
// A tenth of the flight: still more samples than columns.
void EnvelopesTenth(benchmark::State& state) { Envelopes(state, LastMs() * 0.45, LastMs() * 0.55); }
// Zoomed in to 1000 samples: points for lines.
void EnvelopesZoomedIn(benchmark::State& state) { Envelopes(state, 3000000, 3099900); }

// A cursor move over the whole flight with the view of the whole flight.
void SpanAndEnvelopesWholeRecording(benchmark::State& state) {
    static Envelope envelopes[ChannelCount];
    SpanFigures f;
    Measure(state, [&] {
        ComputeSpanFigures(0, 0, Count() - 1, &f);
        std::vector<std::wstring> lines = SpanTableLines(f);
        for (int c = 0; c < ChannelCount; c++) {
            BuildEnvelope(sampleStore.samples, Count(), c, 0, LastMs(), Columns, &envelopes[c]);
        }
        benchmark::DoNotOptimize(lines.data());
    });
}

BENCHMARK(SpanFiguresWholeRecording)->Unit(benchmark::kMillisecond);
BENCHMARK(SpanTableWholeRecording)->Unit(benchmark::kMillisecond);
BENCHMARK(EnvelopesWholeRecording)->Unit(benchmark::kMillisecond);
BENCHMARK(EnvelopesTenth)->Unit(benchmark::kMillisecond);
BENCHMARK(EnvelopesZoomedIn)->Unit(benchmark::kMillisecond);
BENCHMARK(SpanAndEnvelopesWholeRecording)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    std::string folder;
    if (!StartViewBench(argc, argv, &folder)) return 2;
    benchmark::Initialize(&argc, argv);
    if (!FillLongFlight() || Count() != MaxSamples) return 2;
    benchmark::RunSpecifiedBenchmarks();
    return EndViewBench(folder);
}
