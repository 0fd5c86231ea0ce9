// The serial port over POSIX termios and poll(). The logger link relies on
// the read and write time-outs behaving to the millisecond as the header
// describes, so they are kept here and enforced around poll(), not left to
// the driver's VMIN/VTIME, which only know tenths of a second.
#include "platform/blocked_wait.h"
#include "platform/platform.h"
#include "platform/serial.h"
#include "platform/serial_system.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/serial.h>
#endif

struct PlatformSerial {
    int fd;                   // the open device
    bool haveOriginal;        // the device answered tcgetattr at open
    termios original;         // its line settings as found, restored on close
    SerialTimeouts timeouts;  // enforced by SerialRead and SerialWrite
};

namespace {

// Microseconds on a clock that never jumps.
int64_t NowUs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (int64_t)ts.tv_sec * 1000000 + ts.tv_nsec / 1000;
}

bool DeviceExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

}  // namespace

bool IsSystemDevicePath(const wchar_t* name) { return name[0] == L'/'; }

std::string SystemDeviceOf(const std::string& text) { return text; }

const char* SerialPortExample() { return "/dev/ttyUSB0"; }

// USB adapters first, then CDC devices, then the built-in ports.
std::string SystemDefaultDevice(int n) {
    const char* const families[] = {"/dev/ttyUSB", "/dev/ttyACM"};
    for (const char* family : families) {
        std::string path = family + std::to_string(n - 1);
        if (DeviceExists(path)) return path;
    }
    return "/dev/ttyS" + std::to_string(n - 1);
}

namespace {

SerialOpenError OpenErrorOf(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
        return SerialOpenNoPermission;
    case EBUSY:
    case EWOULDBLOCK:
        return SerialOpenBusy;
    case ENOENT:
    case ENXIO:
    case ENODEV:
    case ENOTDIR:
        return SerialOpenNoDevice;
    default:
        return SerialOpenOther;
    }
}

// USB-serial adapters hold short answers back for their latency timer; ask
// the driver not to. Drivers without the request simply refuse it.
void AskForLowLatency(int fd) {
#if defined(__linux__) && defined(ASYNC_LOW_LATENCY)
    serial_struct info;
    if (ioctl(fd, TIOCGSERIAL, &info) != 0) return;
    if (info.flags & ASYNC_LOW_LATENCY) return;
    info.flags |= ASYNC_LOW_LATENCY;
    (void)ioctl(fd, TIOCSSERIAL, &info);
#else
    (void)fd;
#endif
}

// Milliseconds from now until `deadlineUs`, rounded up so that a wait never
// ends before its deadline.
int WaitMsUntil(int64_t deadlineUs) {
    int64_t left = deadlineUs - NowUs();
    if (left <= 0) return 0;
    int64_t ms = (left + 999) / 1000;
    return ms > 1000000 ? 1000000 : (int)ms;
}

// poll() for one descriptor until `deadlineUs`. While a hook is installed the
// wait goes in slices and the interface is served between them; the wait
// ends at the same moment either way, unless a stop cuts it short.
int PollUntil(pollfd* p, int64_t deadlineUs) {
    for (;;) {
        ServeBlockedWait();
        if (BlockedWaitCut()) return 0;
        int wait = WaitMsUntil(deadlineUs);
        bool sliced = BlockedWaitHooked() && wait > BlockedWaitSliceMs;
        int r = poll(p, 1, sliced ? (int)BlockedWaitSliceMs : wait);
        if (r != 0 || !sliced) return r;
    }
}

}  // namespace

HSerial SerialOpenDevice(const char* path, SerialOpenError* error) {
    int fd = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = OpenErrorOf(errno);
        return nullptr;
    }
    // TIOCEXCL keeps other programs out, but not root; the advisory lock
    // also keeps a second ZEB out whoever runs it.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        *error = OpenErrorOf(errno);
        close(fd);
        return nullptr;
    }
    PlatformSerial* port = new PlatformSerial();
    port->fd = fd;
    port->haveOriginal = tcgetattr(fd, &port->original) == 0;
    if (port->haveOriginal) {
        (void)ioctl(fd, TIOCEXCL);
        AskForLowLatency(fd);
    }
    port->timeouts = SerialTimeouts{0, 0, 0, 0, 0};
    *error = SerialOpenOk;
    return port;
}

bool SerialGetTimeouts(HSerial port, SerialTimeouts* timeouts) {
    if (!port || !timeouts) return false;
    *timeouts = port->timeouts;
    return true;
}

bool SerialSetTimeouts(HSerial port, const SerialTimeouts* timeouts) {
    if (!port || !timeouts) return false;
    port->timeouts = *timeouts;
    return true;
}

bool SerialSetLine115200_8N1(HSerial port) {
    if (!port || !port->haveOriginal) return false;
    termios t;
    if (tcgetattr(port->fd, &t) != 0) return false;
    // Raw bytes: no echo, no line editing, no signals, no translation of CR
    // or NL, and no XON/XOFF, which would swallow 0x11 and 0x13 of binary
    // replies. Hardware flow control and the modem lines stay as they were.
    t.c_iflag &= ~(tcflag_t)(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK);
    t.c_oflag &= ~(tcflag_t)OPOST;
    t.c_lflag &= ~(tcflag_t)(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag &= ~(tcflag_t)(CSIZE | PARENB | CSTOPB);
    t.c_cflag |= CS8 | CREAD | CLOCAL;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (cfsetispeed(&t, B115200) != 0 || cfsetospeed(&t, B115200) != 0) return false;
    return tcsetattr(port->fd, TCSANOW, &t) == 0;
}

bool SerialRead(HSerial port, uint8_t* data, int count, int* received) {
    int got = 0;
    if (received) *received = 0;
    if (!port || !data || count <= 0) return port != nullptr && count == 0;
    const SerialTimeouts& t = port->timeouts;
    const int64_t start = NowUs();
    const uint64_t totalMs = (uint64_t)t.readTotalMultiplier * (uint64_t)count + t.readTotalConstant;
    int64_t lastByteUs = 0;
    bool ok = true;
    while (got < count) {
        // Both limits of 0 mean "take what is there": a read never waits
        // for ever on a silent line.
        int64_t deadline = start + (int64_t)totalMs * 1000;
        if (got > 0 && t.readInterval > 0) {
            int64_t intervalEnd = lastByteUs + (int64_t)t.readInterval * 1000;
            if (totalMs == 0 || intervalEnd < deadline) deadline = intervalEnd;
        }
        pollfd p = {port->fd, POLLIN, 0};
        int r = PollUntil(&p, deadline);
        if (r < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        if (r == 0) break;
        ssize_t n = read(port->fd, data + got, (size_t)(count - got));
        if (n > 0) {
            got += (int)n;
            lastByteUs = NowUs();
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        // End of file or an error: the device is gone (a hung-up line).
        ok = false;
        break;
    }
    if (received) *received = got;
    return ok;
}

bool SerialWrite(HSerial port, const uint8_t* data, int count, int* written) {
    int done = 0;
    if (written) *written = 0;
    if (!port || !data || count < 0) return false;
    const SerialTimeouts& t = port->timeouts;
    const uint64_t totalMs = (uint64_t)t.writeTotalMultiplier * (uint64_t)count + t.writeTotalConstant;
    const int64_t deadline = NowUs() + (int64_t)totalMs * 1000;
    bool ok = true;
    while (done < count) {
        ssize_t n = write(port->fd, data + done, (size_t)(count - done));
        if (n > 0) {
            done += (int)n;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) {
            ok = false;
            break;
        }
        pollfd p = {port->fd, POLLOUT, 0};
        int r = PollUntil(&p, totalMs == 0 ? NowUs() : deadline);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL))) {
            ok = false;
            break;
        }
    }
    if (written) *written = done;
    return ok && done == count;
}

bool SerialDiscardInput(HSerial port, uint32_t quietMs, uint32_t limitMs) {
    if (!port) return false;
    const int64_t end = NowUs() + (int64_t)limitMs * 1000;
    bool thrown = false;
    for (;;) {
        int waiting = 0;
        if (ioctl(port->fd, FIONREAD, &waiting) == 0 && waiting > 0) thrown = true;
        (void)tcflush(port->fd, TCIFLUSH);
        if (quietMs == 0) return thrown;
        int64_t left = end - NowUs();
        if (left <= 0) return thrown;
        int64_t wait = std::min<int64_t>((int64_t)quietMs * 1000, left);
        pollfd p = {port->fd, POLLIN, 0};
        int r = PollUntil(&p, NowUs() + wait);
        if (r < 0 && errno == EINTR) continue;
        // Quiet for the whole wait, or a device that has gone: nothing more will come.
        if (r <= 0 || (p.revents & (POLLHUP | POLLERR | POLLNVAL)) || !(p.revents & POLLIN)) return thrown;
    }
}

bool SerialHungUp(HSerial port) {
    if (!port) return false;
    pollfd p = {port->fd, POLLIN, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void SerialClose(HSerial port) {
    if (!port) return;
    if (port->haveOriginal) {
        (void)tcsetattr(port->fd, TCSANOW, &port->original);
        // The exclusive mode belongs to the device, not to this descriptor:
        // lift it so that the next open, ours or another program's, works.
        (void)ioctl(port->fd, TIOCNXCL);
    }
    close(port->fd);
    delete port;
}
