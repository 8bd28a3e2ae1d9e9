/*
 * Turns the results of a run, held in the shared lists Figures, Parts and MemoryFigures, into a
 * console table, a JSON text and a Markdown text. Small helpers format one value or cell, the row
 * builders join them for a list, and the public functions send the finished text out. OrderTables
 * sorts the shared lists in place, so it has to run before PrintTables and WriteResults if their
 * rows are to come in reading order. AllMeasured does not depend on that order and writes nothing
 * but its complaints.
 */
#include "bench/report.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include "bench/figures.h"

namespace {

std::string Number(double value, int decimals) {
    char text[64];
    snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// The unit picks the decimals: one for "us" and "lookups", two for "%", none for the rest. A
// median of 12.34 with 11.96 and 13.5 around it in "us" gives "12.3 us (12.0-13.5)".
std::string WithSpread(const Spread& s, const std::string& unit) {
    int d = unit == "us" ? 1 : (unit == "%" ? 2 : 0);
    if (unit == "lookups") {
        d = 1; // per song: halves show when one song costs one more than the other
    }
    return Number(s.Median, d) + " " + unit + " (" + Number(s.Low, d) + "-" + Number(s.High, d) +
           ")";
}

// The dash keeps the column filled in the printed and Markdown tables; JsonFigures leaves the key
// out instead.
std::string FloorText(const Figure& f) {
    return f.HasFloor ? WithSpread(f.Floor, f.Unit) : std::string("-");
}

std::string TargetText(const Figure& f) {
    return f.Target.empty() ? std::string("-") : f.Target;
}

std::string Today() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    char text[32];
    wsprintfA(text, "%04d-%02d-%02d", now.wYear, now.wMonth, now.wDay);
    return text;
}

// Windows counts logical processors here, so a core with two hardware threads counts as two.
int Cores() {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    return static_cast<int>(system.dwNumberOfProcessors);
}

void PrintFigures(const std::vector<Figure>& figures) {
    for (const Figure& f : figures) {
        // The widths must match the heading line in PrintTables. They are minimums: a longer name
        // is not cut but pushes the rest of its row to the right.
        printf("%-56s %28s %28s %7s %9s  %s\n", f.Name.c_str(),
               WithSpread(f.Measured, f.Unit).c_str(), FloorText(f).c_str(),
               Number(f.Ratio, 3).c_str(), TargetText(f).c_str(), f.Note.c_str());
    }
}

// Escapes just the quote and the backslash, so a\b becomes "a\\b". Callers must pass text without
// line breaks or other control characters, which JSON does not allow inside a string.
std::string JsonText(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out + "\"";
}

// Three decimals whatever the unit, unlike WithSpread, so the file keeps digits that the tables
// round away.
std::string JsonSpread(const Spread& s) {
    return "{\"median\": " + Number(s.Median, 3) + ", \"p10\": " + Number(s.Low, 3) +
           ", \"p90\": " + Number(s.High, 3) + "}";
}

std::string JsonFigures(const std::vector<Figure>& figures) {
    std::string json;
    for (size_t i = 0; i < figures.size(); i++) {
        const Figure& f = figures[i];
        // A missing floor or target leaves its key out, so a reader of the JSON must test for the
        // key. The comma follows each element but the last, because JSON allows none before the
        // closing bracket.
        json += "    {\"name\": " + JsonText(f.Name) + ", \"unit\": " + JsonText(f.Unit) +
                ", \"measured\": " + JsonSpread(f.Measured) +
                (f.HasFloor ? ", \"floor\": " + JsonSpread(f.Floor) : std::string()) +
                ", \"ratio\": " + Number(f.Ratio, 4) +
                (f.Target.empty() ? std::string() : ", \"target\": " + JsonText(f.Target)) +
                ", \"note\": " + JsonText(f.Note) + "}" + (i + 1 < figures.size() ? "," : "") +
                "\n";
    }
    return json;
}

std::string Json() {
    std::string json = "{\n  \"date\": " + JsonText(Today()) +
                       ",\n  \"cores\": " + std::to_string(Cores()) +
                       ",\n  \"quick\": " + (Options.Quick ? "true" : "false") +
                       ",\n  \"figures\": [\n" + JsonFigures(Figures) + "  ],\n  \"parts\": [\n" +
                       JsonFigures(Parts) + "  ],\n  \"memory\": {\n";
    for (size_t i = 0; i < MemoryFigures.size(); i++) {
        // Memory is one object keyed by name, not an array, so the names must differ from each
        // other.
        json += "    " + JsonText(MemoryFigures[i].first) + ": " +
                Number(MemoryFigures[i].second, 0) + (i + 1 < MemoryFigures.size() ? "," : "") +
                "\n";
    }
    return json + "  }\n}\n";
}

std::string MarkdownRows(const std::vector<Figure>& figures) {
    std::string rows;
    for (const Figure& f : figures) {
        // Six cells in the order of the header in Markdown(); a column added in one place needs
        // its match in the other.
        rows += "| " + f.Name + " | " + WithSpread(f.Measured, f.Unit) + " | " + FloorText(f) +
                " | " + Number(f.Ratio, 3) + " | " + TargetText(f) + " | " + f.Note + " |\n";
    }
    return rows;
}

std::string Markdown() {
    // The row of dashes is what makes Markdown read the lines as a table. The header serves both
    // tables of figures, and the blank line before each use keeps it apart from the text above.
    const char* header =
        "| figure | measured (p10-p90) | floor (p10-p90) | ratio | target | note |\n"
        "|---|---|---|---|---|---|\n";
    std::string text = Today() + ", " + std::to_string(Cores()) + " cores" +
                       (Options.Quick ? ", quick pass" : "") +
                       "; medians with 10th-90th percentiles.\n\n" + header +
                       MarkdownRows(Figures) +
                       "\nWhere the time goes (timed in the same rounds as the figure):\n\n" +
                       header + MarkdownRows(Parts) + "\n| memory | bytes |\n|---|---|\n";
    for (auto& m : MemoryFigures) {
        text += "| " + m.first + " | " + Number(m.second, 0) + " |\n";
    }
    return text;
}

// The Markdown file's name: the JSON file's with .md for its extension.
std::string MarkdownPath() {
    std::string path = Options.Out;
    size_t dot = path.find_last_of('.');
    size_t slash = path.find_last_of("\\/");
    // A dot counts as the start of an extension only after the last slash: "out\run.json" gives
    // "out\run.md", while "out.d\results" has its dot at 3 and its slash at 5 and becomes
    // "out.d\results.md".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        path.resize(dot);
    }
    return path + ".md";
}

// The tables' order for a reader, the figures with targets in the order they are discussed; a
// row goes where the first name it begins with stands.
const char* const TableOrder[] = {
    "frame, vertical",   "frame, horizontal", "frame, transparent",
    "frame in play",     "first frame after", "song change",
    "CPU while playing", "idle tick",         "wasted frames",
    "long lyric",        "lookups",
};

// The rank is the index of the first entry that the name begins with, so "song change" gives 5. A
// name that matches none gets the count, 11, and sorts behind the listed ones. An entry that is
// the beginning of another would have to stand after it, or the longer one would never match.
size_t OrderOf(const Figure& f) {
    size_t count = sizeof TableOrder / sizeof TableOrder[0];
    for (size_t i = 0; i < count; i++) {
        if (f.Name.compare(0, strlen(TableOrder[i]), TableOrder[i]) == 0) {
            return i;
        }
    }
    return count;
}

void Order(std::vector<Figure>& figures) {
    // A stable sort, since several rows can share a rank, and those must keep the order in which
    // they were added.
    std::stable_sort(figures.begin(), figures.end(),
                     [](const Figure& a, const Figure& b) { return OrderOf(a) < OrderOf(b); });
}

} // namespace

void OrderTables() {
    Order(Figures);
    Order(Parts);
}

void PrintTables() {
    printf("\n%s, %d cores%s; medians with 10th-90th percentiles\n\n", Today().c_str(), Cores(),
           Options.Quick ? ", quick pass (few samples)" : "");
    printf("%-56s %28s %28s %7s %9s  %s\n", "figure", "measured", "floor", "ratio", "target",
           "note");
    PrintFigures(Figures);
    printf("\nwhere the time goes (timed in the same rounds as the figure they explain)\n");
    PrintFigures(Parts);
    printf("\nmemory\n");
    for (auto& m : MemoryFigures) {
        printf("  %-58s %12.0f bytes\n", m.first.c_str(), m.second);
    }
}

void WriteResults() {
    // WriteBenchFile ends the program when it fails, so each "written" line appears only after its
    // file exists, and a failed JSON file means no Markdown is tried.
    WriteBenchFile(Options.Out, Json());
    printf("\nresults written to %s\n", Options.Out.c_str());
    std::string markdown = MarkdownPath();
    WriteBenchFile(markdown, Markdown());
    printf("table written to %s\n", markdown.c_str());
}

// Goes on after a failure so that one run names each unmeasured figure on stderr. Parts are not
// checked.
bool AllMeasured() {
    bool ok = true;
    for (const Figure& f : Figures) {
        if (f.Unit == "%") {
            continue; // a module that does nothing may use no measurable CPU in a short run
        }
        // The floor is tested only where the figure has one: a median of 12 with a floor median of
        // 0 fails, but the same median without a floor passes.
        if (f.Measured.Median <= 0 || (f.HasFloor && f.Floor.Median <= 0)) {
            fprintf(stderr, "bench: %s was not measured\n", f.Name.c_str());
            ok = false;
        }
    }
    return ok;
}
