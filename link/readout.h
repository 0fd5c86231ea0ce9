// The record-by-record readout of the logger memory into the sample store.
#pragma once

#include "platform/platform.h"
#include "resources/dialog_ids.h"

#include <cstdint>

// The readout writes its progress to the controls of the readout dialog
// (ReadoutStatusId .. ReadoutProgressId).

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
    ReadoutCancelled     // the cancel hook asked to stop
};

// Progress hook of the command-line tool, called where the dialog repaints.
typedef void (*ReadoutProgressHook)(unsigned samples, unsigned recordings, float seconds, unsigned total);
void SetReadoutProgressHook(ReadoutProgressHook hook);
// Cancel hook: polled once per record; true ends the readout keeping what was read.
typedef bool (*ReadoutCancelHook)();
void SetReadoutCancelHook(ReadoutCancelHook hook);

// Test seam: how many records that are not data, in a row, one readout skips
// before it gives up on the line (0 restores the default of 65535).
void LimitSkippedRecords(uint32_t limit);

ReadoutEnd ReadOutMemory(HWindow dialog);
void ShowReadoutProgress(HWindow dialog, int progressId, float accumulatedSeconds, uint16_t total);
