// Copies the logger's whole memory into the sample store, record by record,
// asking again after damaged answers and handing its figures to whoever
// watches it (the readout dialog, zeb-cli) while the loop blocks.
#include "link/readout.h"

#include "link/commands.h"
#include "link/serial_link.h"
#include "model/store.h"

#include <cwchar>

namespace {

enum : int { MaxConsecutiveErrors = 50, RepaintEvery = 8, TextCapacity = 32 };
// A logger memory holds at most 65535 records, so a logger that has sent more
// records than that in a row which are not data is babbling; without this
// bound such a line would keep the readout (and the interface) busy for ever.
// Only a run counts: a full memory may hold many non-data records between its
// data (one per flight start, markers), and those must not cut it short.
enum : uint32_t { MaxSkippedRecords = 65535 };

uint32_t skipLimit = MaxSkippedRecords;

struct ReadoutRun {
    uint16_t total;            // data records the status reply announced
    float accumulatedSeconds;  // durations of the recordings completed so far
    uint8_t errorCount;        // consecutive damaged or missing replies
    uint8_t nextRequest;       // 'l' after a good reply, 'w' after a bad one
    ReplyVerdict last;         // the verdict on the last reply
    uint32_t skipped;          // non-data records since the last data record
    bool progressDue;          // the figures are to be told (every 8 samples)
    const ReadoutWatch* watch;
};

// Adds a recording's duration the way the figures have always been summed:
// the time goes through single precision before it is divided.
float AddSeconds(float seconds, uint32_t timeMs) {
    return (float)((double)seconds + (double)(float)timeMs / 1000.0);
}

ReadoutFigures Figures(const ReadoutRun& run) {
    ReadoutFigures f;
    f.samples = sampleStore.sampleCount;
    f.recordings = recordingIndex.recordingCount;
    // The running recording counts with its newest sample; once the loop has
    // ended that is the last recording, so every recording counts once.
    f.seconds = 0.0;
    if (f.samples > 0) {
        f.seconds = (double)run.accumulatedSeconds + (double)(float)SampleTimeMs(sampleStore.samples[f.samples - 1]) / 1000.0;
    }
    f.total = run.total;
    // A logger that reports no records still gets one request; whatever it
    // brings, the readout is then finished, so the bar stands full.
    f.percent = run.total == 0 ? 100 : f.samples * 100u / run.total;
    if (f.percent > 100) f.percent = 100;
    return f;
}

void Tell(const ReadoutRun& run, ReadoutStage stage) {
    if (run.watch->progress) run.watch->progress(run.watch->context, stage, Figures(run));
}

bool StopRequested(const ReadoutRun& run) {
    return run.watch->stopRequested && run.watch->stopRequested(run.watch->context);
}

// Stores one good data record. Returns true while the loop may go on.
bool StoreRecord(HWindow dialog, ReadoutRun& run, ReadoutEnd* end) {
    AppendResult appended = AppendSample(frameBuffer);
    if (appended == AppendFailed) {
        ReportOutOfMemory(dialog);
        *end = ReadoutOutOfMemory;
        return false;
    }
    if (appended == AppendFull) {
        *end = ReadoutTableFull;
        return false;
    }
    if (appended == AppendNewRecording && recordingIndex.recordingCount > 1) {
        const Sample& lastOfPrevious = sampleStore.samples[sampleStore.sampleCount - 2];
        run.accumulatedSeconds = AddSeconds(run.accumulatedSeconds, SampleTimeMs(lastOfPrevious));
    }
    if (sampleStore.sampleCount % RepaintEvery == 0) run.progressDue = true;
    return true;
}

// The figures due are told once the next request is out: its answer then
// travels while the dialog paints them, and the line is not kept waiting.
void TellDueProgress(ReadoutRun& run) {
    if (!run.progressDue) return;
    run.progressDue = false;
    Tell(run, ReadoutRunning);
}

// Judges one reply; returns true while the loop may go on.
bool TakeReply(HWindow dialog, ReadoutRun& run, ReadoutEnd* end) {
    ReplyVerdict reply = FetchReply(FrameSize, true);
    run.last = reply;
    if (reply == ReplySilent) {
        *end = ReadoutLineSilent;
        return false;
    }
    if (reply == ReplyWrongLength || reply == ReplyBadChecksum) {
        // Frames of nothing but zeros land here too (their sum is 1, their
        // checksum 0), so a line that delivers only those still ends.
        run.errorCount++;
        run.nextRequest = LetterRepeat;
        return true;
    }
    run.errorCount = 0;
    run.nextRequest = LetterNext;
    if (reply == ReplyNotData) {
        if (++run.skipped < skipLimit) return true;
        *end = ReadoutTooManyErrors;
        return false;
    }
    run.skipped = 0;
    return StoreRecord(dialog, run, end);
}

ReadoutEnd Requests(HWindow dialog, ReadoutRun& run) {
    ReadoutEnd end = ReadoutComplete;
    for (;;) {
        if (StopRequested(run)) return ReadoutCancelled;
        DiscardStaleBytes(run.last);
        frameBuffer[0] = run.nextRequest;
        if (!SendBytes(dialog, ReadoutStatusId, 1)) return ReadoutSendFailed;
        TellDueProgress(run);
        if (!TakeReply(dialog, run, &end)) return end;
        if (run.errorCount >= MaxConsecutiveErrors) return ReadoutTooManyErrors;
        if (sampleStore.sampleCount >= run.total) return ReadoutComplete;
    }
}

ReadoutEnd RequestLoop(HWindow dialog, ReadoutRun& run) {
    ReadoutEnd end = Requests(dialog, run);
    // Figures due when no request followed are told all the same.
    TellDueProgress(run);
    return end;
}

// `read`: the data records this readout brought.
void TellEnd(HWindow dialog, ReadoutEnd end, unsigned read, uint16_t total) {
    // A logger that falls silent part-way (cable pulled, battery low) must not
    // pass for one whose memory was read to its end.
    if (end == ReadoutLineSilent && read < total) {
        wchar_t text[TextCapacity * 2];
        std::swprintf(text, TextCapacity * 2, L"Einlesen unvollständig:\n%u von %u Datensätzen\ngelesen!",
                      read, (unsigned)total);
        ShowMessageBox(dialog, text, L"Hinweis", BoxOk | BoxIconExclamation);
    } else if (end == ReadoutCancelled) {
        wchar_t text[TextCapacity * 2];
        std::swprintf(text, TextCapacity * 2, L"Einlesen abgebrochen:\n%u von %u Datensätzen\ngelesen!",
                      read, (unsigned)total);
        ShowMessageBox(dialog, text, L"Hinweis", BoxOk | BoxIconExclamation);
    } else if (end == ReadoutTooManyErrors) {
        ShowMessageBox(dialog, L"Einlesen wegen\nVerbindungsfehler\nabgebrochen!", L"Hinweis",
                       BoxOk | BoxIconExclamation);
    } else if (end == ReadoutTableFull) {
        ShowMessageBox(dialog, L"Mehr als 249 Aufzeichnungen:\nnur die ersten 249\nwurden eingelesen!",
                       L"Hinweis", BoxOk | BoxIconExclamation);
    }
}

}  // namespace

bool FiguresDue(FiguresPace& pace, ReadoutStage stage) {
    uint64_t now = MonotonicMs();
    if (stage != ReadoutRunning) {
        pace.shownMs = 0;
        return true;
    }
    if (pace.shownMs != 0 && now - pace.shownMs < FiguresEveryMs) return false;
    pace.shownMs = now;
    return true;
}

void LimitSkippedRecords(uint32_t limit) { skipLimit = limit ? limit : MaxSkippedRecords; }

ReadoutEnd ReadOutMemory(HWindow dialog, const ReadoutWatch& watch) {
    ReadoutRun run = {0, 0.0f, 0, LetterNext, ReplyGood, 0, false, &watch};
    // The recordings in memory may be unsaved flights: a logger that cannot
    // be reached (cable pulled, wrong port) must not cost them, nor the
    // figures that describe them. Only a logger that has answered its status
    // replaces them.
    if (!QueryStatus(dialog, ReadoutStatusId)) return ReadoutNotStarted;
    run.total = ReadBigEndian16(StatusRecords);
    // Stopped before a record was asked for: what the store holds stays.
    if (StopRequested(run)) {
        TellEnd(dialog, ReadoutCancelled, 0, run.total);
        return ReadoutCancelled;
    }
    Tell(run, ReadoutStarting);
    if (!ResetStore()) {
        ReportOutOfMemory(dialog);
        return ReadoutNotStarted;
    }
    frameBuffer[0] = LetterReadout;
    if (!SendBytes(dialog, ReadoutStatusId, 1)) return ReadoutNotStarted;
    if (dialog) RedrawControlNow(dialog, ReadoutStatusId);

    ReadoutEnd end = RequestLoop(dialog, run);
    CloseRecordings();
    // However the loop ended (a request that could not be sent too, which
    // leaves its text in the status line), the watcher gets the final
    // figures: the running ones it last painted may be older.
    Tell(run, ReadoutEnded);
    TellEnd(dialog, end, sampleStore.sampleCount, run.total);
    return end;
}
