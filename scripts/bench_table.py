#!/usr/bin/env python3
"""Reads the outputs that scripts/bench.sh kept in RESULTS and prints the one
table of the README: each figure beside what it is measured against."""
import json
import os
import re
import sys

LINE_RATE = 115200 / (25 * 10)   # records/s: 1 request + 24 answer bytes of 10 bits
FRAME_BUDGET_MS = 4.2             # one frame at 240 Hz
FRAME_120HZ_MS = 1000 / 120       # one frame at 120 Hz, the analysis window's budget


def text(results, name):
    try:
        with open(os.path.join(results, name), encoding="utf-8") as f:
            return f.read()
    except OSError:
        return ""


def benchmarks(results, name):
    try:
        with open(os.path.join(results, name), encoding="utf-8") as f:
            return {b["name"].split("/")[0]: b for b in json.load(f)["benchmarks"]}
    except (OSError, ValueError, KeyError):
        return {}


def readout_rate(output, run):
    m = re.search(re.escape(run) + r"\s+(\d+)\s+([\d.]+) s\s+(\d+) /s", output)
    return (int(m.group(1)), float(m.group(3))) if m else (None, None)


def frame_rows(rows, measured, against, budget_ms, figures):
    """A row per (label, benchmark name) measured in ms, as a share of a frame."""
    for label, name in figures:
        b = measured.get(name)
        if b and b.get("time_unit") == "ms":
            ms = b["real_time"]
            rows.append((label, f"{ms:.2f} ms", against, f"{ms / budget_ms:.2f} ×"))


def main():
    results = sys.argv[1]
    rows = []

    readout = text(results, "readout.txt")
    for label, run in (("Readout, unpaced, dialog repainting", "(a) unpaced, dialog repainting"),
                       ("Readout, paced at 115200 baud", "(b) paced at 115200 baud")):
        records, rate = readout_rate(readout, run)
        if rate is not None:
            rows.append((label, f"{rate:,.0f} records/s ({records} records)",
                         f"line limit {LINE_RATE:.1f} records/s", f"{rate / LINE_RATE:.2f} ×"))
    # The bare paced exchange right after the offscreen readout, and each
    # adapter's readout beside a bare client on the same simulated adapter.
    for label, run, floor_name, floor_label in (
            ("Readout, paced, dialog offscreen, against the line then", "(b) paced at 115200 baud",
             "floor: bare pty, paced", "bare paced pty"),
            ("Readout, paced, USB adapter's latency timer 16 ms", "(e) paced, USB latency 16 ms",
             "floor: bare client, same adapter", "bare client on the same adapter"),
            ("Readout, paced, USB adapter's latency timer 1 ms", "(e) paced, USB latency 1 ms",
             "floor: bare client, same adapter", "bare client on the same adapter")):
        at = readout.find(run)
        records, rate = readout_rate(readout, run)
        floor = re.compile(re.escape(floor_name) + r"\s+\d+\s+[\d.]+ s\s+(\d+) /s").search(readout, at) if at >= 0 else None
        if rate is not None and floor:
            bare = float(floor.group(1))
            measured = f"{rate:,.0f} records/s" + (f" ({records} records)" if "USB" in run else "")
            rows.append((label, measured, f"{floor_label} {bare:,.0f} records/s ({bare / LINE_RATE:.2f} of the limit)",
                         f"{rate / bare:.2f} ×"))
    for label, name, run in (("Readout, paced, zeb-cli", "readout.txt", "(b) paced, zeb-cli"),
                             ("Readout, paced, real X window at scale 2", "window.txt",
                              "(d) paced, real window, scale 2")):
        records, rate = readout_rate(text(results, name), run)
        if rate is not None:
            rows.append((label, f"{rate:,.0f} records/s ({records} records)",
                         f"line limit {LINE_RATE:.1f} records/s", f"{rate / LINE_RATE:.2f} ×"))
    # The bare paced exchange measured right after the window's readout: what
    # the line allowed on the machine as it was loaded then.
    records, rate = readout_rate(text(results, "window.txt"), "(d) paced, real window, scale 2")
    floor = re.search(r"floor: bare pty, paced\s+\d+\s+[\d.]+ s\s+(\d+) /s", text(results, "window.txt"))
    if rate is not None and floor:
        bare = float(floor.group(1))
        rows.append(("Readout, paced, real X window, against the line then", f"{rate:,.0f} records/s",
                     f"bare paced pty {bare:,.0f} records/s ({bare / LINE_RATE:.2f} of the limit)",
                     f"{rate / bare:.2f} ×"))
    for label, run, clean_label, clean_run in (
            ("Readout, unpaced, 1 % damaged answers", "(c) unpaced, 1 % damaged answers",
             "clean unpaced", "(a) unpaced, dialog repainting"),
            ("Readout, paced, 1 % damaged answers", "(c) paced, 1 % damaged answers",
             "clean paced", "(b) paced at 115200 baud")):
        records, rate = readout_rate(readout, run)
        _, clean = readout_rate(readout, clean_run)
        if rate is not None and clean:
            rows.append((label, f"{rate:,.0f} records/s ({records} records)",
                         f"{clean_label} {clean:,.0f} records/s", f"{rate / clean:.2f} ×"))

    files = benchmarks(results, "files.json")
    copy = files.get("BM_CopyFile", {}).get("bytes_per_second")
    for label, name in ((".lov write, 65535 samples", "BM_WriteLov"), (".lov read, 65535 samples", "BM_ReadLov"),
                        ("CSV write, 65535 samples", "BM_WriteCsv")):
        speed = files.get(name, {}).get("bytes_per_second")
        if speed and copy:
            rows.append((label, f"{speed / 1e6:.1f} MB/s", f"file copy {copy / 1e6:.1f} MB/s", f"{speed / copy:.2f} ×"))

    frame_rows(rows, benchmarks(results, "graph.json"), f"frame budget {FRAME_BUDGET_MS} ms", FRAME_BUDGET_MS,
               (("Graph paint, whole 65535-sample recording", "FullRecordingPerPlot"),
                ("Graph paint, one sample per column", "OneSamplePerColumn"),
                ("Graph paint, grid tiles only", "TilesOnly")))
    frame_rows(rows, benchmarks(results, "analysis.json"), f"120 Hz frame {FRAME_120HZ_MS:.1f} ms", FRAME_120HZ_MS,
               (("Analysis: span figures and table, 65535 samples", "SpanTableWholeRecording"),
                ("Analysis: min/max columns, 8 channels, 65535 samples at 1920", "EnvelopesWholeRecording"),
                ("Analysis: both, as a cursor move over the whole flight", "SpanAndEnvelopesWholeRecording")))

    app = text(results, "app.txt")
    start = re.search(r"start-up: first painted main window\s+([\d.]+) ms\s+([\d.]+) ms\s+([\d.]+) ms\s+(\d+) KB", app)
    full = re.search(r"full store: open 65535 samples, graph\s+([\d.]+) ms\s+[\d.]+ ms\s+[\d.]+ ms\s+(\d+) KB", app)
    store = re.search(r"store of 65535 samples itself: (\d+) KB", app)
    if start:
        startup_ms, empty_mb = float(start.group(1)), int(start.group(4)) / 1024
        rows.append(("Start-up to the first painted main window", f"{startup_ms:.0f} ms",
                     f"to exit {float(start.group(2)):.0f} ms, CPU {float(start.group(3)):.0f} ms", ""))
        if full:
            rows.append(("Start, open a full .lov, paint its graph", f"{float(full.group(1)):.0f} ms",
                         f"start-up alone {startup_ms:.0f} ms", f"+{float(full.group(1)) - startup_ms:.0f} ms"))
        rows.append(("Peak memory, empty store", f"{empty_mb:.1f} MB", "", ""))
        if full:
            full_mb = int(full.group(2)) / 1024
            against = f"empty store {empty_mb:.1f} MB"
            if store:
                against += f"; the store itself {int(store.group(1)) / 1024:.1f} MB"
            rows.append(("Peak memory, full 65535-sample store, graph open", f"{full_mb:.1f} MB", against,
                         f"+{full_mb - empty_mb:.1f} MB"))

    if not rows:
        print("bench_table: no figures found in " + results, file=sys.stderr)
        return 1
    widths = [max(len(r[i]) for r in rows + [("Figure", "Measured", "Against", "Ratio")]) for i in range(4)]
    header = ("Figure", "Measured", "Against", "Ratio")
    print("| " + " | ".join(h.ljust(w) for h, w in zip(header, widths)) + " |")
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for r in rows:
        print("| " + " | ".join(c.ljust(w) for c, w in zip(r, widths)) + " |")
    return 0


if __name__ == "__main__":
    sys.exit(main())
