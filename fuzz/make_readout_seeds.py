#!/usr/bin/env python3
"""Writes the seed streams of fuzz_readout into fuzz/corpus/readout/: a
logger's answers in the fuzz target's format (a header byte per answer:
length in bits 0-5, 0x40 seal the checksum, 0x80 pause in the middle)."""
import os
import struct

SEAL, PAUSE = 0x40, 0x80


def checksum(frame):
    return (1 + sum(frame[:22])) & 0xFFFF


def sealed(frame):
    frame = bytearray(frame)
    frame[22:24] = struct.pack(">H", checksum(frame))
    return bytes(frame)


def record(ms, recording, kind=0, rx=500, volts=1200, amps=1500, rpm=9000, alt=45600):
    frame = struct.pack("<IBBHhHHHhhh", ms, 0xC0, (recording << 3) | kind, rx, volts, amps, rpm, alt, 210, -1000, 245)
    return sealed(frame + b"\0\0")


def status(total):
    frame = bytearray(24)
    frame[6:8] = struct.pack(">H", total)
    frame[8] = 105
    frame[10:16] = bytes([2, 2, 0, 0, 0, 0])
    frame[16:18] = struct.pack(">H", 4711)
    return sealed(frame)


def answer(data, flags=0):
    return bytes([len(data) | flags]) + data


def stream(records, total=None, answers=None):
    """Handshake 'F', status, nothing for 'r', then the answers to 'l'/'w':
    by default each record once; `answers` replaces those of record i."""
    out = answer(b"F") + answer(status(len(records) if total is None else total)) + answer(b"")
    for i, r in enumerate(records):
        out += b"".join(answers[i]) if answers and i in answers else answer(r)
    return out


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "readout")
    os.makedirs(folder, exist_ok=True)
    flight = [record(250 * i, 0, rpm=1000 * i) for i in range(6)]
    two = [record(250 * i, 0) for i in range(3)] + [record(125 * i, 1) for i in range(3)]
    bad = bytearray(flight[2])
    bad[23] ^= 1
    seeds = {
        "clean": stream(flight),
        "two-recordings": stream(two),
        # A bad checksum and a frame of zeros, each asked for again with 'w'.
        "damaged-then-good": stream(flight, answers={2: [answer(bytes(bad)), answer(flight[2])],
                                                     4: [answer(bytes(24)), answer(flight[4])]}),
        # A byte too many after a good answer; 23 bytes, then the whole answer.
        "extra-and-missing": stream(flight, answers={1: [answer(flight[1] + b"\x55")],
                                                     3: [answer(flight[3][:23]), answer(flight[3])]}),
        # An answer broken by a pause, asked for again; a non-data record between two data records.
        "pause-and-non-data": stream(flight, answers={2: [answer(flight[2], PAUSE), answer(flight[2])],
                                                      4: [answer(record(0, 0, kind=1)), answer(flight[4])]}),
        "not-ready": answer(b"W") + answer(b"W"),
        "total-zero": stream(flight[:1], total=0),
        "ends-early": stream(flight[:3], total=6),
    }
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
