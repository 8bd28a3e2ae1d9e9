// The lyric service's answers read into plain records. The only file that includes the JSON
// library: it catches whatever the library throws, and everything behind it sees records.
#pragma once
#include <string>
#include <vector>

// One track as the service describes it. Fields the answer lacks, or holds as null or as a value
// of another type, read as absent; keys the reader does not know are passed over.
struct LrclibRecord {
    long long Id; // 0 when absent
    std::string TrackName, ArtistName, AlbumName;
    double Duration; // seconds, may be a fraction; negative when absent
    bool Instrumental;
    bool HasSynced; // syncedLyrics was a string
    std::string SyncedLyrics;
    bool HasPlain; // plainLyrics was a string
    std::string PlainLyrics;
};

enum LrclibBodyKind : int {
    BodyRecord = 0,     // one object with track fields (the get endpoint)
    BodyList = 1,       // an array of them (the search endpoint)
    BodyError = 2,      // {"name":…,"message":…,"statusCode":…}
    BodyUnreadable = 3, // not JSON, cut short, an HTML page, or JSON of another shape: see Reason
};

struct LrclibBody {
    int Kind;
    std::vector<LrclibRecord> Records; // one for BodyRecord, any number for BodyList
    std::string ErrorName, ErrorMessage;
    std::string Reason; // for BodyUnreadable: why, in a few words
};

// Reads an answer's body (UTF-8 JSON). Never throws; every input ends in one of the kinds.
void ReadLrclibBody(const std::string& body, LrclibBody* out);
