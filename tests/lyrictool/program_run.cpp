#ifdef _WIN32
#include "tests/lyrictool/program_run.h"
#include <windows.h>
#include "tests/support/test_files.h"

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

namespace {
// Wine starts its desktop process when a program first needs it (the lyric tool does, through
// user32) and hands it that program's standard error, which the desktop then holds for as long
// as it lives. Were a run of the tool the first, the desktop would keep the run's output file
// open for writing and the read of that output would be refused. So this program brings the
// desktop up itself before the first run, with no standard error to hand on; the desktop stays
// while this program is attached to it.
void BringUpDesktopFirst() {
    static bool up = false;
    if (up) {
        return;
    }
    up = true;
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    SetStdHandle(STD_ERROR_HANDLE, nullptr);
    GetDesktopWindow();
    SetStdHandle(STD_ERROR_HANDLE, error);
}
} // namespace

ProgramRun RunProgram(const std::vector<std::string>& args, const std::string& folder,
                      const std::string& program) {
    BringUpDesktopFirst();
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

bool NamedFileExists(const std::string& path) {
    return GetFileAttributesW(WideOf(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}
#endif
