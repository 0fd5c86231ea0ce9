// The LogView stream file (.lov) as ZEB writes and reads it. The layout is
// written down once, here; the writer and the reader take their offsets from
// the constants below and touch the bytes only through the little-endian
// helpers of model/byte_order.h.
//
// All numbers are u32 little-endian. A "counted text" is a u32 length followed
// by that many 8-bit characters (Windows-1252), without terminator.
//
// File header, 150 bytes
//   offset size  meaning
//        0    4  u32 134
//        4    4  u32 0
//        8    4  u32 2
//       12   21  counted text "LogView-Stream:V2"
//       33   12  counted text "V 1.14.2"
//       45   24  counted text: save time "DD.MM.YYYY, hh:mm:ss" (20)
//       69   24  counted text: the save time again
//       93    4  u32 0
//       97    4  u32 1
//      101   11  counted text "Kanal=1"
//      112    8  counted text: first four characters of the port name ("COM3")
//      120    4  u32 781
//      124   10  counted text "UniLog"
//      134    4  u32 24
//      138    4  u32 1000
//      142    4  u32 number of recordings R (at most 249)
//      146    4  u32 0
//
// Recording header, 736 bytes, R times; N = "%03u" of the recording's number
//   offset size  meaning
//        0    4  u32 0
//        4   32  counted text "N) UniLog Aufzeichnung N" (28)
//       36    4  u32 4: the counted texts that follow
//       40   43  counted text "Gespeichert am " save time " Uhr" (39)
//       83   65  counted text: the description line (61)
//      148   62  counted text "Konfigurieren des UniLog und visualisieren geloggter Daten" (58)
//      210   58  counted text: the notice line (54)
//      268    4  u32 0
//      272    4  u32 n: samples of this recording
//      276    4  u32 n again
//      280   16  zero bytes
//      296    4  u32 26: the counted texts that follow
//      300  424  the 26 channel texts (lovChannelTexts)
//      724    8  zero bytes
//      732    4  u32 end offset: firstSample[r+1] * 32, from the first sample record
//
// Sample record, 32 bytes, one per sample, directly after the last header
//   offset size  meaning
//        0    4  u32 j, the sample's index in the store
//        4   24  the 24 record bytes as the logger sent them
//       28    4  zero bytes
//
// File end: u32 sampleCount.
// A file of R recordings and S samples is 150 + R * 736 + S * 32 + 4 bytes long.
#pragma once

#include "model/byte_order.h"

#include <cstddef>
#include <cstdint>

enum : uint32_t {
    LovHeaderSize = 150,
    LovRecordingCountOffset = 142,
    LovRecordingHeaderSize = 736,
    LovSampleCountOffset = 272,   // the first n inside a recording header
    LovChannelCountOffset = 296,  // the count of channel texts inside a recording header
    LovEndOffsetOffset = 732,     // the end offset inside a recording header
    LovRecordSize = 32,
    LovRecordDataOffset = 4,      // the 24 logger bytes inside a sample record
    LovEndSize = 4,
    LovSaveTimeLength = 20,
    LovDescriptionLength = 61,
    LovNoticeLength = 54,
    LovChannelTextCount = 26
};

// The fixed fields between the counted texts, as a reader that follows the
// texts steps over them (files of other writers have texts of other lengths).
enum : uint32_t {
    LovFileLead = 12,           // file header: u32 134, 0, 2
    LovFileBeforeChannel = 8,   // u32 0, 1 after the second save time
    LovFileBeforeLogger = 4,    // u32 781
    LovFileBeforeCount = 8,     // u32 24, 1000
    LovFileTail = 4,            // u32 0 after R
    LovRecordingLead = 4,       // recording header: u32 0
    LovRecordingBeforeCount = 4,  // u32 0 after the texts
    LovRecordingZeros = 16,     // zero bytes after n again
    LovRecordingTailZeros = 8   // zero bytes after the channel texts
};

// The stream name that begins every file; a file whose name there does not
// begin with its first LovStreamKindLength characters ("LogView-Stream",
// whatever the version) is no LogView file and is refused.
extern const char lovStreamName[];
enum : uint32_t { LovStreamKindLength = 14 };

extern const char* const lovChannelTexts[LovChannelTextCount];
extern const char lovDescriptionLine[LovDescriptionLength + 1];
extern const char lovNoticeLine[LovNoticeLength + 1];
