// A file size limit for a stretch of a test, as a full quota, a full stick or
// the shell's ulimit -f would set one: writes beyond it fail with an error.
// Its signal is ignored, so the process lives on, unless `keepSignal` leaves
// it as the shell does (it then ends a program that does not guard itself).
// Programs started meanwhile inherit both. POSIX only: Windows has no such
// limit.
#pragma once

#include <csignal>
#include <dirent.h>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>

struct FileSizeLimit {
    rlimit saved{};
    void (*savedHandler)(int) = SIG_DFL;

    explicit FileSizeLimit(rlim_t bytes, bool keepSignal = false) {
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit limit = saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
        savedHandler = std::signal(SIGXFSZ, keepSignal ? SIG_DFL : SIG_IGN);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, savedHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
};
#endif

// The temporary files a save left in `folder`; none after a finished save.
inline std::vector<std::string> TemporaryFilesIn(const std::string& folder) {
    std::vector<std::string> found;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) {
            if (std::string(e->d_name).find(".zeb-temp") != std::string::npos) found.push_back(e->d_name);
        }
        closedir(d);
    }
    return found;
}
