#ifdef _WIN32
#include "tests/lyrictool/program_run.h"
#include <windows.h>
#include "tests/support/test_files.h"

std::wstring WideOf(const std::string& utf8) {
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) {
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], n);
    }
    return wide;
}

std::string ProgramPath() {
    std::string path = SORIVEL_LYRICS_PATH;
    if (!path.empty() && path[0] == '/') {
        path = "Z:" + path; // the build gives a Unix path; Wine's Z: drive is the root
    }
    for (char& c : path) {
        c = c == '/' ? '\\' : c;
    }
    return path;
}

ProgramRun RunProgram(const std::vector<std::string>& args, const std::string& folder,
                      const std::string& program) {
    // Under Wine, when ctest runs a test program, the first console program it starts has been
    // seen to exit 0 with its redirected output lost, and never a later one; the cause is not
    // yet known. One unchecked start of the same program first keeps that away from the runs
    // whose output the tests read.
    static bool started = false;
    if (!started) {
        started = true;
        RunProgram({"--help"}, folder, program);
    }
    std::string log = NewTestRoot() + "output.txt";
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE out = CreateFileA(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    std::string command = "\"" + (program.empty() ? ProgramPath() : program) + "\"";
    for (std::string a : args) {
        // A backslash before the closing quote would escape it.
        if (!a.empty() && a.back() == '\\') {
            a += '\\';
        }
        command += " \"" + a + "\"";
    }
    std::wstring wide = WideOf(command);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = out;
    startup.hStdError = out;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process = {};
    ProgramRun run = {-1, ""};
    if (CreateProcessW(nullptr, &wide[0], nullptr, nullptr, TRUE, 0, nullptr,
                       folder.empty() ? nullptr : WideOf(folder).c_str(), &startup, &process)) {
        WaitForSingleObject(process.hProcess, 60000);
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        run.status = static_cast<int>(code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(out);
    run.output = ReadTestFile(log);
    return run;
}

bool Has(const ProgramRun& run, const std::string& text) {
    return run.output.find(text) != std::string::npos;
}

void WriteNamedFile(const std::string& path, const std::string& bytes) {
    HANDLE file = CreateFileW(WideOf(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    if (file != INVALID_HANDLE_VALUE) {
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(file);
    }
}

std::string ReadNamedFile(const std::string& path) {
    HANDLE file = CreateFileW(WideOf(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    std::string bytes;
    if (file == INVALID_HANDLE_VALUE) {
        return bytes;
    }
    char buffer[65536];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) {
        bytes.append(buffer, read);
    }
    CloseHandle(file);
    return bytes;
}

bool NamedFileExists(const std::string& path) {
    return GetFileAttributesW(WideOf(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}
#endif
