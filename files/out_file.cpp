// Buffered output for the .lov and CSV writers. A save of the whole logger
// memory is a few megabytes; handing it to the file layer in 64 KB blocks
// keeps saving as fast as copying a file.
#include "files/out_file.h"

#include "files/lov_format.h"

#include <cstring>

namespace {

void Flush(OutFile& out) {
    if (out.used == 0 || out.failed) {
        out.used = 0;
        return;
    }
    // A short write (full disk) counts as a failure like a refused one.
    if (FileWrite(out.file, out.buffer, 1, out.used) != out.used) out.failed = true;
    out.used = 0;
}

}  // namespace

bool OutOpen(OutFile& out, const wchar_t* fileName) {
    out.used = 0;
    out.failed = false;
    out.file = FileOpen(fileName, "wb");
    return out.file != nullptr;
}

uint8_t* OutReserve(OutFile& out, size_t size) {
    if (out.used + size > OutBufferSize) Flush(out);
    uint8_t* room = out.buffer + out.used;
    out.used += size;
    return room;
}

void OutBytes(OutFile& out, const void* data, size_t size) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        size_t part = size < OutBufferSize ? size : OutBufferSize;
        std::memcpy(OutReserve(out, part), bytes, part);
        bytes += part;
        size -= part;
    }
}

void OutU32(OutFile& out, uint32_t value) {
    PutLe32(OutReserve(out, 4), value);
}

bool OutClose(OutFile& out) {
    Flush(out);
    bool closed = FileClose(out.file) == 0;
    out.file = nullptr;
    return closed && !out.failed;
}

void ShowWriteError(HWindow owner) {
    ErrorBeep();
    ShowMessageBox(owner, L"Daten konnte nicht\ngeschrieben werden !", L"Fehler", BoxOk | BoxIconStop);
}

void ShowReadError(HWindow owner) {
    ErrorBeep();
    ShowMessageBox(owner, L"Daten konnte nicht\ngelesen werden !", L"Fehler", BoxOk | BoxIconStop);
}
