// Starts the Linux zeb-sim for a Windows test program under Wine and ends at
// once. Wine 10 keeps a handle to the Unix program's file in every process
// that starts one through CreateProcess, and a test program starts hundreds:
// the handles pile up until the wine server fails and takes the test program
// with it. Started from here, the handle goes when this process does.
//
// The command line is the test program's for zeb-sim, with this program's
// name in place of zeb-sim's; standard input, output and error pass through.
#include <windows.h>

#include <string>

int main() {
    const wchar_t* rest = GetCommandLineW();
    // Past our own name, quoted or not, to the arguments.
    if (*rest == L'"') {
        for (++rest; *rest && *rest != L'"'; ++rest) {
        }
        if (*rest) ++rest;
    } else {
        while (*rest && *rest != L' ' && *rest != L'\t') ++rest;
    }
    wchar_t program[2048];
    MultiByteToWideChar(CP_UTF8, 0, ZEB_SIM_PATH, -1, program, 2048);
    std::wstring line = L"\"" + std::wstring(program) + L"\"" + rest;

    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(program, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) return 1;
    if (process.hProcess) CloseHandle(process.hProcess);
    if (process.hThread) CloseHandle(process.hThread);
    return 0;
}
