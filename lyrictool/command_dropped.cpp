// Files dropped on the program in Explorer: .lrc files converted beside themselves when the
// plug-in would reject them, every other file checked.
#include <windows.h>
#include "lyrictool/arguments.h"
#include "lyrictool/charsets.h"
#include "lyrictool/commands.h"
#include "lyrictool/console.h"
#include "lyrictool/conversion.h"
#include "lyrictool/files.h"
#include "lyrictool/lyric_check.h"
#include "lyrictool/unicode.h"
#include "settings/settings.h"

namespace {
// The account of one file: what was said about it and how it came out.
DroppedAccount CheckDropped(const std::string& path, const ConvertOptions& options) {
    size_t start = OutputBuffer.size();
    DroppedAccount account = {std::string(), DroppedShows};
    if (Extension(path) == ".lrc") {
        std::string what;
        BesideOutcome outcome = ConvertBeside(path, options, &what);
        Say(path + ":");
        Say("  " + what);
        account.Outcome = outcome == BesideFailed      ? DroppedProblem
                          : outcome == BesideConverted ? DroppedConverted
                                                       : DroppedShows;
    } else if (!CheckOne(path, true, options.CodePage)) {
        account.Outcome = DroppedProblem;
    }
    account.Text = OutputBuffer.substr(start);
    return account;
}

// The lines of text a message box can hold on the screen: the work area's height over the
// message font's line height, less the box's frame, title and button.
int ScreenLineBudget() {
    RECT work = {0, 0, 1024, 768};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    int lineHeight = 16;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
        int font = metrics.lfMessageFont.lfHeight;
        font = font < 0 ? -font : font;
        lineHeight = font > 0 ? font + font / 3 + 1 : lineHeight;
    }
    int budget = (work.bottom - work.top - 160) / lineHeight;
    return budget < 12 ? 12 : budget;
}
} // namespace

bool LooksLikeDroppedFiles(int argc, char** argv) {
    return argc >= 1 && argv[0][0] != '-' && FileExists(argv[0]);
}

int RunDroppedFiles(int count, char** files, bool inWindow) {
    // Explorer passes no options: the charset is the one of the plugin.ini beside the program,
    // which ships beside the plug-in, else Western.
    LoadIniBesideProgram();
    ConvertOptions options = {CodePageOfRow(CharsetRowIndex(Settings.Language)), false};
    // The console Explorer opened would only flash; the account goes into a message box, which
    // holds a summary and what fits on the screen.
    if (inWindow) {
        FreeConsole();
    }
    bool buffered = OutputBuffered;
    std::vector<DroppedAccount> accounts;
    for (int i = 0; i < count; ++i) {
        OutputBuffered = true;
        OutputBuffer.clear();
        accounts.push_back(CheckDropped(files[i], options));
        OutputBuffered = buffered;
        if (!inWindow) {
            SayText((i > 0 ? "\r\n" : "") + accounts.back().Text);
        }
    }
    bool all = !HasProblems(accounts);
    if (inWindow) {
        MessageBoxW(nullptr, Widen(DroppedSummary(accounts, ScreenLineBudget())).c_str(),
                    L"sorivel-lyrics", MB_OK | (all ? MB_ICONINFORMATION : MB_ICONWARNING));
    } else if (count > 1) {
        Say("");
        Say(DroppedSummary(accounts, 1));
    }
    return all ? ExitShown : ExitNotShown;
}
