// How long one paint of the graph takes for the largest recording: every
// curve and label on, at the whole recording per 204 columns (N = full) and
// at one sample per column, against a paint of the grid tiles alone.
#include "views/views.h"

#include "bench/long_flight.h"
#include "link/serial_link.h"
#include "model/store.h"
#include "platform/testing.h"
#include "resources/resources.h"
#include "settings/settings.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

HWindow graph = nullptr;

void ShowAll(bool on) {
    for (int c = 0; c < 8; c++) {
        viewSettings.curveShown[c] = on;
        viewSettings.valueShown[c] = on;
        viewSettings.colorIndex[c] = c;
    }
    viewSettings.timeShown = on;
}

void PaintGraph(benchmark::State& state, bool everything, bool oneSamplePerColumn) {
    ShowAll(everything);
    int lowest = 0, highest = 0;
    BarRange(graph, 5504, &lowest, &highest);
    MoveTrackBar(graph, 5504, oneSamplePerColumn ? highest : lowest);
    for (auto _ : state) {
        int width = 0, height = 0;
        std::vector<uint32_t> pixels = PaintClientPixels(graph, &width, &height);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.counters["samplesPerColumn"] = graphState.samplesPerColumn;
}

void TilesOnly(benchmark::State& state) { PaintGraph(state, false, false); }
void FullRecordingPerPlot(benchmark::State& state) { PaintGraph(state, true, false); }
void OneSamplePerColumn(benchmark::State& state) { PaintGraph(state, true, true); }

BENCHMARK(TilesOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(FullRecordingPerPlot)->Unit(benchmark::kMillisecond);
BENCHMARK(OneSamplePerColumn)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    std::string folder;
    if (!StartViewBench(argc, argv, &folder)) return 2;
    benchmark::Initialize(&argc, argv);
    FillLongFlight();
    ShowAll(true);
    graph = OpenDialogForTest(&graphDialogTemplate, nullptr, GraphDialogProc, 0);
    if (!graph) return 2;
    benchmark::RunSpecifiedBenchmarks();
    CloseTestDialog(graph);
    return EndViewBench(folder);
}
