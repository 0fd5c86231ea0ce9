// The simulator from a Windows test program under Wine (see sim_process.h).
// Wine starts a Unix program named by its Unix path through CreateProcess,
// but gives it no process handle, and what it hands over as standard input
// and output must be backed by a Unix file: a pipe of Windows is not, a
// socket is. So the simulator's standard input and output are loopback
// sockets: closing the input ends it, as the pipe does on Linux, and the end
// of its output shows that it has gone. The pseudo-terminal it serves opens
// as a serial port by its Unix path on drive Z:.
//
// Wine 10 keeps a handle to the Unix program's file in each process that
// starts one, so a small Windows program next to the test program starts the
// simulator for it and takes that handle along when it ends (see
// win32/start_sim.cpp).
#ifdef _WIN32
#include "tests/support/sim_process.h"

#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

namespace {

const SOCKET NoSocket = INVALID_SOCKET;

bool Started() {
    static bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

// Two connected loopback sockets: [0] stays here, [1] goes to the simulator.
bool SocketPair(SOCKET pair[2]) {
    pair[0] = pair[1] = NoSocket;
    SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (listener == NoSocket) return false;
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    bool ok = bind(listener, (sockaddr*)&address, sizeof address) == 0 && listen(listener, 1) == 0 &&
              getsockname(listener, (sockaddr*)&address, &length) == 0;
    if (ok) {
        pair[0] = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        ok = pair[0] != NoSocket && connect(pair[0], (sockaddr*)&address, sizeof address) == 0;
    }
    if (ok) {
        pair[1] = accept(listener, nullptr, nullptr);
        ok = pair[1] != NoSocket;
    }
    closesocket(listener);
    if (!ok) {
        if (pair[0] != NoSocket) closesocket(pair[0]);
        pair[0] = NoSocket;
    }
    return ok;
}

// Waits up to `ms` for something to read; false when nothing came.
bool Readable(SOCKET s, int ms) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    timeval wait = {ms / 1000, (ms % 1000) * 1000};
    return select(0, &set, nullptr, nullptr, &wait) == 1;
}

bool ReadFirstLine(SOCKET s, std::string* line) {
    for (int waited = 0; waited < 5000;) {
        if (!Readable(s, 100)) {
            waited += 100;
            continue;
        }
        char c;
        if (recv(s, &c, 1, 0) != 1) return false;
        if (c == '\n') return !line->empty();
        *line += c;
    }
    return false;
}

std::wstring Wide(const std::string& text) {
    wchar_t wide[2048];
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide, 2048);
    return wide;
}

// The starter beside this test program.
std::wstring StarterPath() {
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length < MAX_PATH ? length : 0);
    return folder.substr(0, folder.find_last_of(L"\\/") + 1) + L"zeb-start-sim.exe";
}

// A command line as the Unix side splits it again: every argument quoted.
std::wstring CommandLine(const std::wstring& program, const std::vector<std::string>& args) {
    std::wstring line = L"\"" + program + L"\"";
    for (const std::string& a : args) {
        std::wstring quoted = L" \"";
        for (wchar_t c : Wide(a)) {
            if (c == L'"') quoted += L'\\';
            quoted += c;
        }
        line += quoted + L"\"";
    }
    return line;
}

}  // namespace

bool SpawnSim(SimRun& sim, const std::vector<std::string>& args, std::string* firstLine) {
    SOCKET input[2], output[2];
    if (!Started() || !SocketPair(input)) return false;
    if (!SocketPair(output)) {
        closesocket(input[0]);
        closesocket(input[1]);
        return false;
    }
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = (HANDLE)input[1];
    startup.hStdOutput = (HANDLE)output[1];
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process = {};
    std::wstring starter = StarterPath();
    std::wstring line = CommandLine(starter, args);
    bool started = CreateProcessW(starter.c_str(), &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                                  &process) != 0;
    if (!started) ADD_FAILURE() << "zeb-start-sim.exe did not start (error " << GetLastError() << ")";
    closesocket(input[1]);
    closesocket(output[1]);
    if (started) {
        DWORD code = 1;
        if (WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0) {
            TerminateProcess(process.hProcess, 1);
            ADD_FAILURE() << "zeb-start-sim.exe did not end";
        } else if (GetExitCodeProcess(process.hProcess, &code) && code != 0) {
            ADD_FAILURE() << "zeb-start-sim.exe could not start zeb-sim (exit " << code << ")";
        }
        started = code == 0;
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    sim.input = input[0];
    sim.output = output[0];
    if (started && ReadFirstLine(output[0], firstLine)) return true;
    EndSimRun(sim);
    return false;
}

void EndSimRun(SimRun& sim) {
    if (sim.input != NoSocket) closesocket(sim.input);
    if (sim.output != NoSocket) {
        // It prints nothing more: the end of its output is its end.
        char scratch[256];
        int waited = 0;
        while (waited < 3000) {
            if (!Readable(sim.output, 100)) {
                waited += 100;
                continue;
            }
            if (recv(sim.output, scratch, sizeof scratch, 0) <= 0) break;
        }
        if (waited >= 3000) ADD_FAILURE() << "zeb-sim did not end when its input closed";
        closesocket(sim.output);
    }
    sim.input = sim.output = NoSocket;
}

std::string SimDeviceForPort(const std::string& device) {
    std::string path = "\\\\?\\Z:" + device;
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}

bool UnderWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

std::string SimFilePath(const std::string& path) {
    typedef char*(CDECL * UnixName)(const wchar_t*);
    static UnixName unixName = (UnixName)(void*)GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name");
    if (!unixName) {
        ADD_FAILURE() << "the test programs of Windows run under Wine only: zeb-sim is a Linux program";
        return path;
    }
    char* name = unixName(Wide(path).c_str());
    if (!name) return path;
    std::string result = name;
    HeapFree(GetProcessHeap(), 0, name);
    return result;
}

#endif
