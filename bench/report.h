// The tables of a run: printed, and written as JSON and as the Markdown of bench/README.md.
#pragma once

// Puts the rows in reading order: frames, song change, CPU, then the figures that hold.
void OrderTables();
void PrintTables();
// The JSON file at Options.Out and the Markdown table beside it (.md for its extension).
void WriteResults();
// A figure that could not be measured is a broken benchmark, not a fast plug-in: a timed job
// that took no time, or a count of zero (no frames reached the counting hook).
bool AllMeasured();
