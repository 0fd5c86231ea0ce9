// What the analysis of a flight computes before it draws, over a full memory
// of 65535 samples at 1920 pixel columns: the figures of a span (each cursor
// move), the minimum and maximum per column of all eight channels (each wheel
// step), and both together; then the whole analysis picture at 1920 x 1080:
// built as items, and built and drawn through the platform (a paint). Each
// is printed beside its share of one frame at 120 Hz (8.3 ms), the budget of
// a whole paint.
#include "views/analysis.h"
#include "views/analysis_view.h"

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

// The picture of the whole flight with the eight channels (or all ten
// curves) and the table of the span between cursors at a quarter and three
// quarters of it.
AnalysisState PaintState(uint16_t curves) {
    AnalysisState s = AnalysisStateOf(0);
    s.shownCurves = curves;
    s.hasCursorA = s.hasCursorB = true;
    s.cursorA = Count() / 4;
    s.cursorB = Count() / 4 * 3;
    return s;
}

void AnalysisPicture(benchmark::State& state, uint16_t curves, bool draw) {
    AnalysisState s = PaintState(curves);
    DrawContext* dc = BeginPicture(1920, 1080, 1);
    PlotPicture picture;
    std::wstring problem;
    Measure(state, [&] {
        BuildAnalysisPicture(s, 1920, 1080, &picture, &problem);
        if (draw) DrawPlotPicture(dc, picture);
        benchmark::DoNotOptimize(picture.items.data());
    });
    EndPicture(dc);
}

void AnalysisPictureBuilt(benchmark::State& state) { AnalysisPicture(state, 0xFF, false); }
// Only the platform's drawing of a picture built before.
void AnalysisPictureDrawn(benchmark::State& state) {
    DrawContext* dc = BeginPicture(1920, 1080, 1);
    PlotPicture picture;
    std::wstring problem;
    BuildAnalysisPicture(PaintState(0xFF), 1920, 1080, &picture, &problem);
    Measure(state, [&] { DrawPlotPicture(dc, picture); });
    EndPicture(dc);
}
void AnalysisPaintEightCurves(benchmark::State& state) { AnalysisPicture(state, 0xFF, true); }
void AnalysisPaintAllCurves(benchmark::State& state) { AnalysisPicture(state, (1u << AnalysisCurveCount) - 1, true); }

BENCHMARK(SpanFiguresWholeRecording)->Unit(benchmark::kMillisecond);
BENCHMARK(SpanTableWholeRecording)->Unit(benchmark::kMillisecond);
BENCHMARK(EnvelopesWholeRecording)->Unit(benchmark::kMillisecond);
BENCHMARK(EnvelopesTenth)->Unit(benchmark::kMillisecond);
BENCHMARK(EnvelopesZoomedIn)->Unit(benchmark::kMillisecond);
BENCHMARK(SpanAndEnvelopesWholeRecording)->Unit(benchmark::kMillisecond);
BENCHMARK(AnalysisPictureBuilt)->Unit(benchmark::kMillisecond);
BENCHMARK(AnalysisPictureDrawn)->Unit(benchmark::kMillisecond);
BENCHMARK(AnalysisPaintEightCurves)->Unit(benchmark::kMillisecond);
BENCHMARK(AnalysisPaintAllCurves)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    std::string folder;
    if (!StartViewBench(argc, argv, &folder)) return 2;
    benchmark::Initialize(&argc, argv);
    if (!FillLongFlight() || Count() != MaxSamples) return 2;
    benchmark::RunSpecifiedBenchmarks();
    return EndViewBench(folder);
}
