// The record-by-record readout of the logger memory into the sample store.
#pragma once

#include "platform/platform.h"
#include "resources/dialog_ids.h"

#include <cstdint>

// How a readout ended (for the command-line tool and tests).
enum ReadoutEnd {
    ReadoutNotStarted,   // status query, store reset or 'r' failed; the store is kept
                         // unless the status query answered
    ReadoutComplete,     // sampleCount reached total
    ReadoutLineSilent,   // a read returned no byte (told when fewer than total were read)
    ReadoutTooManyErrors,// 50 consecutive bad replies, or 65535 records in a row that are not data
    ReadoutOutOfMemory,  // the store could not grow
    ReadoutSendFailed,   // a request could not be sent
    ReadoutTableFull,    // more recordings or samples than the store holds
    ReadoutCancelled     // the watcher asked to stop
};

// The figures of a readout as they stand.
struct ReadoutFigures {
    unsigned samples;     // samples read so far
    unsigned recordings;  // recordings found so far
    double seconds;       // total recording time; the running recording counts with its newest sample
    unsigned total;       // data records the logger announced
    unsigned percent;     // samples * 100 / total, truncated; full when the logger announced none
};

enum ReadoutStage {
    ReadoutStarting,  // the logger has answered its status; the store is replaced now (the totals show nothing)
    ReadoutRunning,   // every 8 samples, while the loop blocks the interface
    ReadoutEnded      // once, when the request loop has ended, however it ended
};

// Who watches a readout: the readout dialog and zeb-cli each bring one.
struct ReadoutWatch {
    void (*progress)(void* context, ReadoutStage stage, const ReadoutFigures& figures);
    // Asked before every request for a record; true stops the readout there,
    // keeping what was read. May be nullptr.
    bool (*stopRequested)(void* context);
    void* context;
};

// The readout tells its figures every 8 records, some 58 times a second at
// line speed. Painting them that often (each paint goes to the window system,
// each progress line to the console) takes the processor time that the
// exchange on the line needs, and shows the eye nothing more than ten paints
// a second do. A watcher paints the first running figures at once, later
// ones at most every FiguresEveryMs, and every other stage at once.
enum : uint64_t { FiguresEveryMs = 100 };
struct FiguresPace {
    uint64_t shownMs;  // when running figures were last painted; 0: none yet
};
// True when figures of this stage are to be painted now.
bool FiguresDue(FiguresPace& pace, ReadoutStage stage);

// Test seam: how many records that are not data, in a row, one readout skips
// before it gives up on the line (0 restores the default of 65535).
void LimitSkippedRecords(uint32_t limit);

// `dialog` owns the status line (ReadoutStatusId) and the message boxes; it
// may be nullptr (zeb-cli).
ReadoutEnd ReadOutMemory(HWindow dialog, const ReadoutWatch& watch);
