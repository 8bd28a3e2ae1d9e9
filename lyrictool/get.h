// The get job: a lyric the plug-in shows for every song named, from the files beside it, its own
// tags or the online service. The console command and the progress window of a drop both run it.
#pragma once
#include <string>
#include <vector>

enum GetOutcome : int {
    GotAlready = 0,   // the plug-in shows a lyric for it already
    GotConverted = 1, // a lyric file it rejected, converted
    GotTags = 2,      // the lyric in the song's own tags
    GotOnline = 3,    // the online service's synced lyric
    GotNone = 4,      // no lyric the plug-in shows; Reason says why
};
const int GetOutcomeCount = 5;
// "already", "converted", "tags", "online", "none": the report's words.
const char* GetOutcomeName(int outcome);

struct GetOptions {
    std::vector<std::string> Named; // songs and folders, UTF-8
    std::string Ini;                // plugin.ini; empty: the one beside the program
    std::string Server;             // the service's base URL; empty: the usual one
    std::string Report;             // the CSV to write; empty: none
    bool Offline;
    bool Embed;
    bool Force;
    bool DryRun;
    bool RetryMisses;
};

struct SongResult {
    std::string Song;
    int Outcome;
    std::string Detail;  // where the lyric came from and what changed in it
    std::string Written; // the file written (the song itself when embedded), empty when none
    std::string Reason;  // why no lyric shows, or what was tried and did not help
    int Replaced;        // characters the plug-in's charset lacks, written as '?'
    bool Shows;          // the plug-in shows a lyric for the song once the job is done
};

// What the job tells the one watching it. Called on the job's thread.
struct GetWatcher {
    void (*Starting)(void* context, size_t done, size_t total, const std::string& song);
    void (*Finished)(void* context, size_t done, size_t total, const SongResult& result);
    void* Context;
};

// Where a lyric found for a song goes. The plug-in reads an MP3's Lyrics3 tag whatever name
// opens the song, but finds lyric files only by a name its ANSI code page holds (the song's own,
// else its 8.3 short name), so a song without such a name can only take the tag.
struct WritePlan {
    bool Tag;                // write the song's tag first (the lyric files follow if it fails)
    std::string TagRefused;  // why the tag wanted cannot be written; empty otherwise
    std::string Unreachable; // why no lyric file reaches the plug-in; empty when the files will
};
// `named`: the plug-in reaches the song by a name; `tagShown`: the lyric it shows now is the tag.
WritePlan PlanWriting(bool named, bool isMp3, bool withinMp3, const GetOptions& options,
                      bool tagShown);

// Stops the job after the song in hand (Ctrl+C, the window's Cancel): set from any thread.
extern volatile long GetCancelled;

// Runs the job; false with `why` when it cannot start (a plugin.ini that cannot be read). Songs
// that could not even be listed come back as results with outcome none.
bool RunGetJob(const GetOptions& options, const GetWatcher& watcher,
               std::vector<SongResult>* results, std::string* why);

// The CSV of the results: UTF-8 with a byte-order mark, one row per song; false with `why`.
bool WriteGetReport(const std::string& path, const std::vector<SongResult>& results,
                    std::string* why);
// The summary table: songs per outcome, then every song that shows no lyric and why.
std::string GetSummary(const std::vector<SongResult>& results, bool cancelled);

// The drop of folders or songs on the program in Explorer: the job in a small progress window,
// then its summary; the report goes to the user's application-data folder.
int RunGetWindow(const std::vector<std::string>& named);
