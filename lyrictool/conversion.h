// Converting a lyric file and writing the result where the plug-in finds it, checked by the
// plug-in's own readers before it takes its place. Shared by convert, embed and dropped files.
#pragma once
#include <string>
#include "lyrictool/convert.h"
#include "lyrictool/plugin_view.h"

// What the plug-in must read back from a file about to be put in place: set before the write,
// compared by the checks below.
extern PluginView Expected;

// The plug-in's read of a temporary lyric file; false with `why` unless it reads as Expected.
bool LyricFileLoads(const std::string& temporary, std::string* why);
// The plug-in's tag reader on a temporary song; false with `why` unless it reads as Expected.
bool TagLoads(const std::string& temporary, std::string* why);

// Reads and converts a lyric file; false with the reason in `why`.
bool ReadAndConvert(const std::string& path, const ConvertOptions& options, ConvertResult* result,
                    std::string* why);

// What the conversion changed, one line each.
void SayNotes(const ConvertResult& result);

enum BesideOutcome { BesideConverted, BesideFine, BesideFailed };

// One .lrc of convert --all and of dropped files: the .txt beside it unless the plug-in shows
// the song's lyric from these files already (from the .lrc only when it loses no line of it).
// `what` is the account of it.
BesideOutcome ConvertBeside(const std::string& lrc, const ConvertOptions& options,
                            std::string* what);
