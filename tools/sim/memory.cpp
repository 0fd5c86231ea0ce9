// The simulator's memory image: demo flights of an electric model with a
// plausible battery, motor and climb/glide profile, or the records of a
// .lov file that ZEB (or LogView) wrote.
#include "tools/sim/sim.h"

#include <cmath>
#include <cstdio>

namespace {

// What the sensors read at one moment of a flight.
struct Reading {
    double rxVolts;
    double volts;
    double amperes;
    double rpm;
    double metres;
    double motorCelsius;   // analog 1
    double batteryCelsius; // analog 2
    double loggerCelsius;  // analog 3 (internal temperature)
};

// State of one simulated flight, integrated sample by sample.
struct Flight {
    int number;            // 0-based recording number
    double charge;         // state of charge 0..1
    double metres;
    double motorCelsius;
    double batteryCelsius;
    uint32_t noise;        // deterministic noise generator
};

const int Cells = 3;
const double CapacityAh = 2.2;
const double PackOhms = 0.045;
// Sample periods in milliseconds, indexed by the storage rate. MakeDemoFlights masks the rate with
// 7, so any int selects one of these eight.
const double PeriodsMs[8] = {62.5, 125, 250, 500, 1000, 2000, 5000, 10000};

// A linear congruential step on the flight's own state, then 16 bits of it scaled to about
// -amplitude..+amplitude: 0 gives -amplitude and 65535 gives +amplitude. Equal starting states
// give equal sequences, so the demo memory comes out the same on every run.
double Noise(Flight& f, double amplitude) {
    f.noise = f.noise * 1103515245u + 12345u;
    return amplitude * ((double)((f.noise >> 8) & 0xFFFF) / 32767.5 - 1.0);
}

// The result is 0 up to `from`, 1 from `to` on, and linear between. Throttle subtracts a later
// ramp from an earlier one to get a trapezoid. Example: from 0.03, to 0.05 and f 0.04 give 0.5.
double Ramp(double f, double from, double to) {
    if (f <= from) return 0;
    if (f >= to) return 1;
    return (f - from) / (to - from);
}

// Throttle over the fraction f of the flight: taxi, full-power climb,
// glide, a second shorter climb at part throttle, glide and landing.
double Throttle(const Flight& flight, double f) {
    // Power levels change with the recording number, so the flights differ. Flight 0 climbs at
    // 0.85 and makes its second climb at 0.55 + 0.2 = 0.75.
    double climbPower = 0.85 + 0.15 * std::sin(flight.number * 1.7);
    double secondPower = 0.55 + 0.2 * std::cos(flight.number * 2.3);
    // Each window is a ramp up minus a later ramp down. The first is at full power from 5% to 25%
    // of the flight and back to zero by 27%.
    double first = Ramp(f, 0.03, 0.05) - Ramp(f, 0.25, 0.27);
    double second = Ramp(f, 0.55, 0.58) - Ramp(f, 0.70, 0.72);
    return climbPower * first + secondPower * second;
}

// Advances the flight by dt seconds at fraction f of its length and returns what the sensors read.
// f drives the throttle and the landing; seconds drives the slow wobble of the climb and the
// logger's warming. Noise is called in a fixed order, so reordering the calls changes every later
// value.
Reading Step(Flight& fl, double f, double seconds, double dt) {
    double throttle = Throttle(fl, f);
    Reading r;
    // At idle the current is 0.01 A plus up to ±0.02 A of noise, so it can be slightly negative.
    // Under power it rises as throttle^1.6: throttle 1 on flight 0 draws 0.4 + 38 = 38.4 A.
    r.amperes = throttle > 0.01 ? 0.4 + std::pow(throttle, 1.6) * (38 + 6 * std::sin(fl.number)) : Noise(fl, 0.02) + 0.01;
    fl.charge -= r.amperes * dt / 3600.0 / CapacityAh;
    // Charge is held at 5%, so the open-circuit voltage never falls below 3 × (3.55 + 0.65 × 0.05)
    // ≈ 10.75 V.
    if (fl.charge < 0.05) fl.charge = 0.05;
    double openVolts = Cells * (3.55 + 0.65 * fl.charge);
    // The voltage sags with the current through the pack resistance: 38.4 A costs about 1.73 V.
    r.volts = openVolts - r.amperes * PackOhms + Noise(fl, 0.01);
    // Speed follows throttle and voltage and loses up to 10% at 45 A. Negative results from noise
    // near zero are cut to 0 below.
    r.rpm = throttle > 0.01 ? throttle * r.volts * 850.0 * (1.0 - 0.1 * r.amperes / 45.0) + Noise(fl, 30) : 0;
    if (r.rpm < 0) r.rpm = 0;
    double climb = 9.0 * throttle - 0.9 + 0.7 * std::sin(seconds / 23.0 + fl.number);
    bool onGround = f < 0.03 || f > 0.97;
    // From 90% of the flight on, the climb is replaced by a descent. It is the remaining height
    // divided by (0.97 − f) × 400, with a divisor of at least 1, plus 0.5, so the height runs down
    // towards zero by the landing.
    if (f > 0.9) climb = -fl.metres / std::fmax(1.0, (0.97 - f) * 400.0) - 0.5;
    // Height is forced to zero on the ground (the first 3% and the last 3% of the flight) and is
    // never negative in the air.
    fl.metres = onGround ? 0 : std::fmax(0.0, fl.metres + climb * dt);
    r.metres = fl.metres;
    // Both temperatures rise with the square of the current and relax towards 18 °C. The motor
    // follows faster than the battery (0.012 against 0.002 per second).
    fl.motorCelsius += (r.amperes * r.amperes * 0.0005 - (fl.motorCelsius - 18.0) * 0.012) * dt;
    fl.batteryCelsius += (r.amperes * r.amperes * 0.00012 - (fl.batteryCelsius - 18.0) * 0.002) * dt;
    r.motorCelsius = fl.motorCelsius;
    r.batteryCelsius = fl.batteryCelsius;
    // Unlike the motor and battery temperatures, the logger's temperature is computed afresh from
    // time and current each step rather than integrated.
    r.loggerCelsius = 24.0 + 0.02 * seconds / 60.0 + 0.3 * r.amperes / 40.0;
    r.rxVolts = 5.12 - 0.004 * r.amperes + Noise(fl, 0.01);
    return r;
}

// Stores a little-endian 16-bit value. Only the low 16 bits of v are kept, so callers fold
// negative values into 0..65535 first.
void Put16(uint8_t* p, long v) {
    p[0] = (uint8_t)(v & 0xFF);
    p[1] = (uint8_t)((v >> 8) & 0xFF);
}

// Packs a reading into the 24 line bytes: the time little-endian in bytes 0-3, flags and tag in
// 4-5, nine 16-bit little-endian fields from byte 6 to 21, and the checksum in 22-23.
SimRecord Encode(const Reading& r, uint32_t timeMs, uint8_t tag, int sensorFlags) {
    SimRecord rec = {};
    uint8_t* b = rec.bytes;
    for (int i = 0; i < 4; i++) b[i] = (uint8_t)(timeMs >> (8 * i));
    b[4] = (uint8_t)sensorFlags;
    b[5] = tag;
    // Only 12 bits of the receiver voltage are kept, in hundredths of a volt.
    Put16(b + 6, std::lround(r.rxVolts * 100) & 0x0FFF);
    Put16(b + 8, std::lround(r.volts * 100));
    long current = std::lround(r.amperes * 100);
    // A negative current is stored as its 16-bit two's complement: -0.01 A becomes 65535.
    Put16(b + 10, current < 0 ? 65536 + current : current);
    long rpm = std::lround(r.rpm);
    // Up to 50000 rpm the value is stored as it is. Above that a coarser scale is used: 60000 rpm
    // becomes (60000 + 450000) / 10 = 51000.
    Put16(b + 12, rpm <= 50000 ? rpm : (rpm + 450000) / 10);
    // Height in decimetres minus 20000, wrapped into 0..65535. Adding 2 × 65536 keeps the
    // remainder non-negative. Example: 0 m gives 45536.
    Put16(b + 14, (std::lround(r.metres * 10) - 20000 + 65536 * 2) % 65536);
    Put16(b + 16, std::lround(r.motorCelsius * 10));
    Put16(b + 18, std::lround(r.batteryCelsius * 10));
    Put16(b + 20, std::lround(r.loggerCelsius * 10));
    // The checksum goes last, over the finished bytes 0-21.
    SealRecord(b);
    return rec;
}

Flight StartFlight(int number) {
    // Charge, starting temperatures and noise state all depend on the number. Flight 6 starts at
    // 0.98 charge, with the motor at 22 °C and the battery at 18 °C.
    return Flight{number, 1.0 - 0.02 * (number % 5), 0.0, 18.0 + 2.0 * (number % 4), 18.0 + (number % 3), 0x5EEDu + 7919u * (unsigned)number};
}

// Sample counts of the recordings: uneven, as real flights are, adding up to `records`.
std::vector<int> SplitRecords(int records, int recordings) {
    std::vector<double> weights;
    double total = 0;
    for (int r = 0; r < recordings; r++) {
        // Weights vary between about 0.65 and 1.35, so the recordings get uneven shares.
        weights.push_back(1.0 + 0.35 * std::sin(r * 2.1 + 0.5));
        total += weights.back();
    }
    std::vector<int> counts;
    int given = 0;
    for (int r = 0; r < recordings; r++) {
        int left = recordings - r - 1;
        // Every recording but the last gets its weighted share rounded down, and the last takes
        // what is left. Example: 10 records in 3 recordings give weights of about 1.17, 1.18 and
        // 0.65, so the counts are 3, 3 and 4.
        int n = r == recordings - 1 ? records - given : (int)(records * weights[r] / total);
        // Each recording gets at least one sample, and never so many that the recordings after it
        // cannot get one each. This needs records ≥ recordings, which MakeDemoFlights ensures.
        if (n < 1) n = 1;
        if (given + n > records - left) n = records - left - given;
        counts.push_back(n);
        given += n;
    }
    return counts;
}

// Reads a little-endian 32-bit value; the caller must make sure offset + 4 lies within data.
uint32_t ReadU32(const std::vector<uint8_t>& data, size_t offset) {
    return (uint32_t)data[offset] | (uint32_t)data[offset + 1] << 8 | (uint32_t)data[offset + 2] << 16 |
           (uint32_t)data[offset + 3] << 24;
}

}  // namespace

// The 16-bit sum wraps around, and bytes 22-23 are overwritten. A record can therefore be resealed
// after any change to bytes 0-21.
void SealRecord(uint8_t* bytes) {
    uint16_t sum = 1;
    for (int i = 0; i < 22; i++) sum = (uint16_t)(sum + bytes[i]);
    bytes[22] = (uint8_t)(sum >> 8);
    bytes[23] = (uint8_t)(sum & 0xFF);
}

std::vector<SimRecord> MakeDemoFlights(int records, int recordings, int rate, int sensorFlags) {
    std::vector<SimRecord> memory;
    // Zero or negative records give an empty memory. Recordings are clamped to 1..records so that
    // every recording gets at least one record.
    if (records <= 0) return memory;
    if (recordings < 1) recordings = 1;
    if (recordings > records) recordings = records;
    double periodMs = PeriodsMs[rate & 7];
    std::vector<int> counts = SplitRecords(records, recordings);
    for (int r = 0; r < recordings; r++) {
        Flight flight = StartFlight(r);
        // The tag holds the recording number modulo 32 in its upper five bits, so tags repeat
        // after 32 recordings.
        uint8_t tag = (uint8_t)((r % 32) << 3);
        for (int i = 0; i < counts[r]; i++) {
            // Each recording's time starts again from zero.
            double seconds = i * periodMs / 1000.0;
            Reading reading = Step(flight, (double)i / counts[r], seconds, periodMs / 1000.0);
            memory.push_back(Encode(reading, (uint32_t)(i * periodMs), tag, sensorFlags));
        }
    }
    return memory;
}

SimRecord MakeLiveRecord(uint32_t ms, int sensorFlags) {
    // A flight of ten minutes played in a loop, from its start each time.
    const double loopMs = 600000.0;
    const double stepMs = 200.0;
    // This state persists across calls. The flight is only stepped forward in 200 ms steps from
    // the time last reached, so steady calls cost a few steps each.
    static Flight flight = StartFlight(0);
    static double flownMs = 0;
    double target = std::fmod((double)ms, loopMs);
    // A time earlier than the one already reached replays the flight from its start. This happens
    // on a new loop, or when the caller's clock goes back.
    if (target < flownMs) {
        flight = StartFlight(0);
        flownMs = 0;
    }
    Reading reading = {};
    // The do-while always takes at least one step, so even a repeated time returns a fresh
    // reading. The reading returned is from the last step taken.
    do {
        reading = Step(flight, flownMs / loopMs, flownMs / 1000.0, stepMs / 1000.0);
        flownMs += stepMs;
    } while (flownMs < target);
    // The record carries the requested ms, not the time folded into the loop, and tag 0.
    return Encode(reading, ms, 0, sensorFlags);
}

bool LoadLovRecords(const std::string& path, std::vector<SimRecord>* records, std::string* error) {
    // Layout: a 150-byte header (byte 142: number of recordings), one
    // 736-byte header per recording (its sample count at offset 272), then
    // 32-byte records with the 24 record bytes at offset 4, and a u32 count.
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        *error = "cannot open " + path;
        return false;
    }
    std::vector<uint8_t> data;
    // The file is read whole into data, in 64 KiB pieces.
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) data.insert(data.end(), chunk, chunk + n);
    std::fclose(f);
    if (data.size() < 150) {
        *error = path + " is too short for a .lov file";
        return false;
    }
    uint32_t recordings = ReadU32(data, 142);
    // Recordings is checked on the next line, before any recording header is read.
    size_t first = 150 + (size_t)recordings * 736;
    // More than 255 recordings, or recording headers that run past the end of the data, reject the
    // file.
    if (recordings > 255 || first > data.size()) {
        *error = path + ": damaged recording headers";
        return false;
    }
    uint64_t samples = 0;
    // Samples is 64-bit, so adding up to 255 32-bit counts cannot overflow before the check below.
    for (uint32_t r = 0; r < recordings; r++) samples += ReadU32(data, 150 + r * 736 + 272);
    // A total above 65535, or records that would run past the end of the data, reject the file
    // before records is touched.
    if (samples > 65535 || first + samples * 32 > data.size()) {
        *error = path + ": fewer records than its headers announce";
        return false;
    }
    // Records is cleared only once every check has passed, so a failed load leaves it as it was.
    records->clear();
    for (uint64_t j = 0; j < samples; j++) {
        SimRecord rec;
        for (int i = 0; i < SimRecordSize; i++) rec.bytes[i] = data[first + j * 32 + 4 + i];
        // Each record is resealed, so bytes 22-23 hold this program's sum whatever the file had in
        // them.
        SealRecord(rec.bytes);
        records->push_back(rec);
    }
    return true;
}
