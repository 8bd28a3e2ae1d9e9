// convert IN [OUT], convert --all FOLDER: lyrics in the one form the plug-in reads.
#include <vector>
#include "lyrictool/arguments.h"
#include "lyrictool/commands.h"
#include "lyrictool/console.h"
#include "lyrictool/conversion.h"
#include "lyrictool/files.h"

namespace {
const char ConvertHelp[] =
    "usage: sorivel-lyrics convert IN [OUT] [options]\r\n"
    "       sorivel-lyrics convert --all FOLDER [options]\r\n"
    "\r\n"
    "Writes IN in the one form the plug-in reads: every LRC time tag ([m:s], [mm:ss.xx],\r\n"
    "[mm:ss:xx], ...) as [mm:ss], rounded to the nearest second, [offset:] applied; one time\r\n"
    "per line, lines in time order, one line per second (a line of the very time of the one\r\n"
    "before joined to it with \" / \", one within the same second moved to the next free\r\n"
    "second, each named); header and word tags and untimed lines removed, CR LF line ends,\r\n"
    "and UTF-8 or UTF-16 text in the code page of the plug-in's charset. The result is\r\n"
    "checked with the plug-in's own parser before it is written. OUT defaults to IN's name\r\n"
    "with .txt, which the plug-in looks for before .lrc, so IN stays untouched.\r\n"
    "With --all, every .lrc under FOLDER (and its subfolders) that the plug-in would reject\r\n"
    "gets its .txt beside it; existing files are never replaced.\r\n"
    "\r\n"
    "  --replace       write characters the charset cannot hold as '?' instead of failing\r\n"
    "  --force         replace OUT when it exists\r\n";

// The context must point to a vector of strings, as the cast is unchecked; ConvertAll passes its
// file list.
void CollectLrc(const std::string& path, void* context) {
    if (Extension(path) == ".lrc") {
        static_cast<std::vector<std::string>*>(context)->push_back(path);
    }
}

int ConvertAll(const std::string& named, const ConvertOptions& options) {
    // "C:\Lyrics\" typed in a command prompt arrives as C:\Lyrics" (the backslash escapes the
    // closing quote); the quote is no part of any folder name.
    std::string root = named;
    if (!root.empty() && root.back() == '"') {
        root.pop_back();
    }
    std::string folder = root;
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') {
        folder += "\\";
    }
    if (!IsFolder(root)) {
        SayError("cannot find the folder " + root);
        return ExitNotShown;
    }
    // The list is complete before the first conversion, so files written during the loop cannot
    // change it, and the total in "(3/12)" is known from the start.
    std::vector<std::string> files;
    FindFilesUnder(folder, CollectLrc, &files);
    int converted = 0, fine = 0;
    std::vector<std::string> failures;
    for (size_t i = 0; i < files.size(); ++i) {
        std::string what;
        BesideOutcome outcome = ConvertBeside(files[i], options, &what);
        Say("(" + std::to_string(i + 1) + "/" + std::to_string(files.size()) + ") " + files[i] +
            ": " + what);
        // Each comparison adds 1 or 0. A failed file does not stop the loop; it is kept with its
        // reason and named again below the totals.
        converted += outcome == BesideConverted;
        fine += outcome == BesideFine;
        if (outcome == BesideFailed) {
            failures.push_back(files[i] + ": " + what);
        }
    }
    Say("");
    Say(std::to_string(files.size()) + " .lrc files: " + std::to_string(converted) +
        " converted, " + std::to_string(fine) + " already fine, " +
        std::to_string(failures.size()) + " failed");
    for (const std::string& f : failures) {
        Say("  failed: " + f);
    }
    // A folder without any .lrc file counts as success, with zeros in the totals.
    return failures.empty() ? ExitShown : ExitNotShown;
}
} // namespace

int RunConvert(int argc, char** argv) {
    Arguments a;
    // a.All is read only after ParseArguments has set it, because || evaluates left to right. With
    // --all exactly one folder is accepted, otherwise IN and an optional OUT.
    if (!ParseArguments(argc, argv, "--help --all --charset --ini --replace --force", &a) ||
        !Usage(a, 1, a.All ? 1 : 2, ConvertHelp, true)) {
        return UsageStatus(a);
    }
    ConvertOptions options = {};
    if (!LoadIni(a) || !ChooseCodePage(a, &options)) {
        return ExitUsage;
    }
    if (a.All) {
        // a.Force is not handed on, in keeping with the help text: --all never replaces existing
        // files.
        return ConvertAll(a.Plain[0], options);
    }
    const std::string& in = a.Plain[0];
    std::string out = a.Plain.size() > 1 ? a.Plain[1] : WithExtension(in, ".txt");
    // For a .txt input the default OUT would be IN itself, so the user has to name OUT. "song.lrc"
    // alone passes and gives "song.txt".
    if (a.Plain.size() == 1 && Extension(in) == ".txt") {
        SayError(in + " is a .txt already: name OUT (it may be " + in + " itself, with --force)");
        return ExitUsage;
    }
    // Checked before any conversion work, so a refusal costs nothing; the same flag goes to
    // WriteFileSafely, which does the actual replacing.
    if (FileExists(out) && !a.Force) {
        SayError(out + " exists; --force replaces it. Nothing was written");
        return ExitNotShown;
    }
    ConvertResult result;
    std::string why;
    if (!ReadAndConvert(in, options, &result, &why)) {
        SayError(why);
        return ExitNotShown;
    }
    // Has to be set before the write below: LyricFileLoads is passed as a plain function, with no
    // argument that carries this result's view.
    Expected = result.View;
    if (!WriteFileSafely(out, result.Output, a.Force, LyricFileLoads, &why)) {
        SayError(why);
        return ExitNotShown;
    }
    // Reached only after the write succeeded, so the entry count and the notes describe a file
    // that exists. Every earlier exit reports its reason as an error instead.
    Say("wrote " + out + ": " + std::to_string(result.View.Count) + " entries the plug-in shows");
    SayNotes(result);
    return ExitShown;
}
