// Fills the sample store for the view tests: records are put together byte by
// byte in the frame buffer and appended, as a readout would.
#pragma once

#include "link/serial_link.h"
#include "model/byte_order.h"
#include "model/store.h"
#include "platform/testing.h"
#include "settings/settings.h"

#include <cstring>
#include <functional>

struct RecordValues {
    uint32_t timeMs = 0;
    uint8_t sensorFlags = 0;
    uint16_t rxVoltage = 0;  // 10 mV
    int16_t voltage = 0;     // 10 mV
    int32_t current = 0;     // 10 mA, -9999..55536
    uint32_t rpm = 0;        // up to 50000, or a multiple of 10 above
    int16_t altitude = 0;    // 0.1 m
    int16_t analog[3] = {0, 0, 0};
};

// Encodes the values the way the logger sends them.
inline void PutRecord(uint8_t recordingNumber, const RecordValues& v) {
    std::memset(frameBuffer, 0, sizeof frameBuffer);
    for (int i = 0; i < 4; i++) frameBuffer[RecTimeMs + i] = (uint8_t)(v.timeMs >> (8 * i));
    frameBuffer[RecSensorFlags] = v.sensorFlags;
    frameBuffer[RecTag] = (uint8_t)((recordingNumber - 1) << 3);
    PutLe16(frameBuffer + RecRxWord, v.rxVoltage);
    PutLe16(frameBuffer + RecVoltage, (uint16_t)v.voltage);
    PutLe16(frameBuffer + RecCurrentRaw, (uint16_t)(v.current < 0 ? v.current + 65536 : v.current));
    PutLe16(frameBuffer + RecRpmRaw, (uint16_t)(v.rpm <= 50000 ? v.rpm : (v.rpm + 450000) / 10));
    PutLe16(frameBuffer + RecAltitudeRaw, (uint16_t)((v.altitude - 20000) & 0xFFFF));
    for (int k = 0; k < 3; k++) PutLe16(frameBuffer + RecAnalog1 + 2 * k, (uint16_t)v.analog[k]);
    // With its checksum, as the logger sends it.
    PutBe16(frameBuffer + RecChecksum, FrameChecksum(frameBuffer));
}

// An empty store; every later AppendRecording adds to it.
inline void StartStore() {
    if (!sampleStore.samples) CreateStore(3);
    ResetStore();
}

// Appends one recording of `count` samples, each made by `make(i)`, 100 ms apart.
inline void AppendRecording(uint8_t recordingNumber, int count, const std::function<void(int, RecordValues&)>& make) {
    for (int i = 0; i < count; i++) {
        RecordValues v;
        v.timeMs = (uint32_t)i * 100u;
        make(i, v);
        PutRecord(recordingNumber, v);
        AppendSample(frameBuffer);
    }
    CloseRecordings();
}

// Default view settings: every flag on, colours 0..7.
inline void DefaultViewSettings() {
    for (int c = 0; c < 8; c++) {
        viewSettings.valueShown[c] = 1;
        viewSettings.curveShown[c] = 1;
        viewSettings.colorIndex[c] = c;
    }
    viewSettings.timeShown = 1;
}

// Closes a test dialog the way the user would, so that it releases its
// drawing objects, then destroys it.
inline void Finish(HWindow dialog) {
    if (!DialogHasEnded(dialog, nullptr)) SendMessageTo(dialog, MsgClose, 0, 0);
    CloseTestDialog(dialog);
}
