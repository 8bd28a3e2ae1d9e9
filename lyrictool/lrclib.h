// The online lookup: asks the lyric service for a song's synced lyric, as a good client of it.
// One request at a time, at most three per song, one retry after a server fault or a timeout,
// and no more asking once the service has failed five times in a row. Misses are remembered for
// a week (see miss_memory.h), so a library run again asks only about songs that are new.
//
// The queries, the matching and the reading of one answer are plain functions that build
// natively too (for the sanitizer tests and the fuzz targets); the session is Win32 (http.h).
#pragma once
#include <string>
#include <vector>
#include "lyrictool/lrclib_json.h"

struct OnlineQuery {
    std::string Title, Artist, Album; // UTF-8, from the song's tags or its file name
    int LengthSeconds;                // 0 when unknown
};

enum OnlineOutcome : int {
    OnlineSynced,
    OnlinePlainOnly,
    OnlineInstrumental,
    OnlineNotFound,
    OnlineRememberedMiss, // asked within the last week without a synced lyric; not asked again
    OnlineFailed,         // the service's answers could not be used; Reason says why
    OnlineUnreachable,    // the service failed five times in a row; nothing more is asked
};

struct OnlineAnswer {
    OnlineOutcome Outcome;
    std::string SyncedLrc;   // UTF-8 LRC text, for OnlineSynced
    std::string PlainLyrics; // UTF-8, when the service had only plain lyrics
    std::string Reason;      // for the report: why not synced, what failed
    int Requests;            // requests made for this song (at most MaxRequestsPerSong)
};

const int MaxRequestsPerSong = 3;
const int FailuresBeforeUnreachable = 5;
const unsigned MaxAnswerBytes = 2u * 1024 * 1024;
const char* const LrclibDefaultUrl = "https://lrclib.net";

// ------------------------------------------------------------------ queries and matching

// The service's normalisation of titles and artists: lower case, accents folded, punctuation to
// spaces, apostrophes dropped, runs of spaces made one, none at either end.
std::string NormaliseForMatch(const std::string& utf8);

// Percent-encodes a query value's UTF-8 bytes; only letters, digits and "-._~" stand as they are.
std::string PercentEncode(const std::string& utf8);

// The request targets of the three steps, to be appended to the base URL's path.
std::string LrclibGetTarget(const OnlineQuery& query, bool withAlbum);
std::string LrclibSearchTarget(const OnlineQuery& query);

// True when the record's synced lyric holds at least one timed line.
bool HasTimedLines(const std::string& lrc);

// A search result's fit to the query: title and artist equal after normalisation and the length
// within two seconds (when both are known). Among the fitting records the best is a usable synced
// lyric, then plain lyrics, then an instrumental mark, each the closer in length first, then the
// one whose album matches; -1 when none fits.
int BestSearchRecord(const std::vector<LrclibRecord>& records, const OnlineQuery& query);

// What one answer says about the song.
enum AnswerKind : int {
    AnswerSynced,       // SyncedLrc holds a usable synced lyric
    AnswerPlain,        // plain lyrics only (PlainLyrics)
    AnswerInstrumental, // the service marks the track instrumental
    AnswerNoMatch,      // not found, or nothing in the answer fits
    AnswerRefused,      // 400: the service refused the query itself
    AnswerUnusable,     // a 2xx whose body cannot be read; Reason says why
    AnswerServerFault,  // 5xx, or an answer cut short: worth one retry
};

struct AnswerVerdict {
    int Kind;
    std::string SyncedLrc, PlainLyrics;
    std::string Reason;
};

// Judges one answer of a get (search false) or a search step. `complete` is false when the body
// was cut short (the connection ended early, or it passed MaxAnswerBytes).
void JudgeAnswer(int status, const std::string& body, bool complete, bool search,
                 const OnlineQuery& query, AnswerVerdict* verdict);

// ------------------------------------------------------------------ the session (Win32)

struct HttpClient;
struct MissMemory;

// Who releases what: CloseOnlineSession releases the record and everything it holds, and saves
// the miss memory.
struct OnlineSession {
    HttpClient* Http;
    MissMemory* Misses;
    bool RetryMisses;        // ask again about songs remembered as misses
    int FailuresInARow;      // network failures and server faults since the last usable answer
    bool Unreachable;        // FailuresInARow reached FailuresBeforeUnreachable
    unsigned RetryDelayMs;   // before the one retry: 2000
    unsigned AnswerLimitMs;  // the wait for an answer: 20000
    unsigned ConnectLimitMs; // the wait for a connection: 10000
};

// serverUrl empty: SORIVEL_LRCLIB_URL when set, else the service. False with `why` when the URL
// cannot be used (only http:// and https:// are) or WinHTTP cannot start.
bool OpenOnlineSession(const std::string& serverUrl, bool retryMisses, OnlineSession** session,
                       std::string* why);
void LookUpOnline(OnlineSession* session, const OnlineQuery& query, OnlineAnswer* answer);
void CloseOnlineSession(OnlineSession* session);
