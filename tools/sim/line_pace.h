// The pace of a 115200-baud line, shared by zeb-sim and the benchmarks' bare
// line, so that "against the bare line" compares like with like: the time a
// byte takes, when a byte read from a pseudo-terminal would be there on a
// real line, and the scheduling that keeps a program on time on a busy
// machine.
#pragma once

#include <cerrno>
#include <ctime>

#include <sys/resource.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

// 10 bits (start, 8 data, stop) at 115200 baud.
constexpr long LineByteNs = 86806;

inline timespec LineNow() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t;
}

inline void LineAddNs(timespec& t, long long ns) {
    long long total = (long long)t.tv_nsec + ns;
    t.tv_sec += (time_t)(total / 1000000000LL);
    t.tv_nsec = (long)(total % 1000000000LL);
}

inline bool LineBefore(const timespec& a, const timespec& b) {
    return a.tv_sec != b.tv_sec ? a.tv_sec < b.tv_sec : a.tv_nsec < b.tv_nsec;
}

// Sleeps until `t`; false when a signal cut the sleep short.
inline bool LineSleepUntil(const timespec& t) {
    return clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) != EINTR;
}

// A pseudo-terminal hands a byte over the moment it is written; on a line it
// is there only once its ten bits have passed, and bytes sent together come
// one after the other. `lineFree` is when the last byte received so far was
// wholly there; returns when the next byte of those read at `readAt` is.
inline timespec LineReceiveDue(timespec& lineFree, const timespec& readAt) {
    if (LineBefore(lineFree, readAt)) lineFree = readAt;
    LineAddNs(lineFree, LineByteNs);
    return lineFree;
}

// A logger has a processor of its own. Playing one at the line's rate, a
// program must not send late because the machine is busy with other work:
// it asks to be served first (allowed to root; otherwise it runs as it is),
// and to be woken on time, where the kernel may wake a sleeper up to 50 us
// late by default.
inline void KeepLinePace() {
    (void)setpriority(PRIO_PROCESS, 0, -10);
#if defined(__linux__) && defined(PR_SET_TIMERSLACK)
    (void)prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
#endif
}
