// The lookup's pure half: the service's normalisation, the queries' encoding, the choice among
// search results, and what one answer says, for every shape the service (or a broken network)
// hands back.
#include "lyrictool/lrclib.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
// Case, accents and outer spaces go, an apostrophe vanishes without a gap, and a slash or dash
// leaves one space: "AC/DC" gives "ac dc" but "Don't" gives "dont". Letters that have no accent to
// strip are spelled out or swapped, as in ss, ae and l. Cyrillic is only lowercased, so its first
// letter keeps its two dots.
TEST(LrclibNormalise, FoldsAsTheServiceDoes) {
    struct Case {
        // Some literals below are split after an escape because a hex escape takes in each hex
        // digit that follows: \x91 joined to "and" would swallow the a.
        const char* In;
        const char* Out;
    } cases[] = {
        {"Don't Stop", "dont stop"},
        {"  Caf\xc3\xa9  \xc3\x91"
         "and\xc3\xba!! ",
         "cafe nandu"},
        {"Stra\xc3\x9f"
         "e",
         "strasse"},
        {"AC/DC", "ac dc"},
        {"L\xe2\x80\x99\xc3\xa9t\xc3\xa9", "lete"}, // typographic apostrophe
        {"\xc5\x81\xc3\xb3"
         "d\xc5\xba",
         "lodz"}, // Latin Extended-A
        {"\xc3\x86on", "aeon"},
        {"Rock\xe2\x80\x93Roll", "rock roll"}, // en dash
        {"e\xcc\x81t\xc3\xa9", "ete"},         // decomposed accent
        {"\xd0\x81\xd0\x9b\xd0\x9a\xd0\x90", "\xd1\x91\xd0\xbb\xd0\xba\xd0\xb0"}, // Cyrillic
        {"\xe5\xa4\x9c\xe3\x81\xae\xe6\xad\x8c", "\xe5\xa4\x9c\xe3\x81\xae\xe6\xad\x8c"}, // kept
        {"\xff\xfe", ""}, // broken UTF-8
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.Out, NormaliseForMatch(c.In)) << c.In;
    }
}

// Letters, digits and ~ - . _ pass as they are; other bytes become % and two uppercase hex digits,
// so a two-byte letter gives two groups. A space is %20 and a real plus is %2B, since a form
// decoder would read a bare + as a space.
TEST(LrclibQueries, ValuesArePercentEncodedUtf8) {
    EXPECT_EQ("a%20b%26c%3Dd%2F%C3%A9~-._%2B%25", PercentEncode("a b&c=d/\xc3\xa9~-._+%"));
    OnlineQuery query = {"Tea & Toast", "The Kettles", "Brew #2", 201};
    // Left raw, the & in the title would start a new parameter and the # in the album would end
    // the query.
    EXPECT_EQ(
        "/api/get?track_name=Tea%20%26%20Toast&artist_name=The%20Kettles&album_name=Brew%20%232"
        "&duration=201",
        LrclibGetTarget(query, true));
    // The flag drops the album alone; the duration still goes out.
    EXPECT_EQ("/api/get?track_name=Tea%20%26%20Toast&artist_name=The%20Kettles&duration=201",
              LrclibGetTarget(query, false));
    // A search sends neither album nor duration, so both are left to be weighed on the records
    // that come back.
    EXPECT_EQ("/api/search?track_name=Tea%20%26%20Toast&artist_name=The%20Kettles",
              LrclibSearchTarget(query));
}

// A null synced or plain stands for a lyric the service did not give, which the Has flags keep
// apart from one given as text.
LrclibRecord Record(const char* track, const char* artist, const char* album, double duration,
                    const char* synced, const char* plain) {
    // The parentheses matter for a plain struct: they zero the members not set here, such as Id
    // and Instrumental.
    LrclibRecord record = LrclibRecord();
    record.TrackName = track;
    record.ArtistName = artist;
    record.AlbumName = album;
    record.Duration = duration;
    record.HasSynced = synced != nullptr;
    record.SyncedLyrics = synced ? synced : "";
    record.HasPlain = plain != nullptr;
    record.PlainLyrics = plain ? plain : "";
    return record;
}

// Title, artist and album are compared in folded form, so "Green-Oil" equals "Green Oil". Against
// 203 seconds, 201 is exactly 2 off and fits, while 205.5 is 2.5 off and does not. A timed lyric
// 1.9 seconds off still beats a plain one with the exact length.
TEST(LrclibSearch, PicksTheFittingRecordSyncedFirstThenCloserThenSameAlbum) {
    OnlineQuery query = {"Moss Engine", "Quiet Gears", "Green Oil", 203};
    const char* timed = "[00:01.00] moss\n";
    struct Case {
        const char* What;
        std::vector<LrclibRecord> Records;
        // Index into Records, or -1 when no record fits. In most cases the right answer is not the
        // first record, so taking the first would fail.
        int Best;
    } cases[] = {
        {"two seconds off still fits, a fraction more does not",
         {Record("Moss Engine", "Quiet Gears", "", 205.5, timed, nullptr),
          Record("Moss Engine", "Quiet Gears", "", 201, timed, nullptr)},
         1},
        {"synced beats a closer plain one",
         {Record("Moss Engine", "Quiet Gears", "", 203, nullptr, "words"),
          Record("moss engine", "QUIET GEARS", "", 204.9, timed, nullptr)},
         1},
        {"equal fits: the one whose album matches",
         {Record("Moss Engine", "Quiet Gears", "Best Of", 203, timed, nullptr),
          Record("Moss Engine", "Quiet Gears", "Green-Oil", 203, timed, nullptr)},
         1},
        {"another title or artist never fits",
         {Record("Moss Engine (Live)", "Quiet Gears", "", 203, timed, nullptr),
          Record("Moss Engine", "Quiet Gear", "", 203, timed, nullptr)},
         -1},
        {"synced text without a time tag is not synced, nothing at all is not a match",
         {Record("Moss Engine", "Quiet Gears", "", 203, "just words", nullptr),
          Record("Moss Engine", "Quiet Gears", "", 203, nullptr, "plain words")},
         1},
        {"an unknown length counts for the record",
         {Record("Moss Engine", "Quiet Gears", "", -1, timed, nullptr)},
         0},
        {"none", {}, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.Best, BestSearchRecord(c.Records, query)) << c.What;
    }
}

// Trouble that lies with the service or the network (429, 5xx, a cut body) is kept apart from a
// complete 200 answer that cannot be used, and from a 400, where the query was refused. A get's
// record is not compared with the query: the plain case names no track and is still accepted.
TEST(LrclibAnswer, EachShapeOfAnswerHasItsVerdict) {
    OnlineQuery query = {"Moss Engine", "Quiet Gears", "Green Oil", 203};
    // One record serves both ways: its 203.4 seconds lie within 2 of the query's 203, so it also
    // fits inside a search list. The null album and the nested unknown key must be passed over
    // without losing the lyric.
    const std::string synced =
        R"({"id":7,"trackName":"Moss Engine","artistName":"Quiet Gears","albumName":null,)"
        R"("duration":203.4,"instrumental":false,"plainLyrics":"moss","syncedLyrics":"[00:01.00] moss",)"
        R"("someNewKey":{"deep":[1,2,3]}})";
    struct Case {
        const char* What;
        int Status;
        std::string Body;
        // Complete is false when the transfer broke off, and then the verdict is a server fault;
        // the same kind of early end in a complete body is unusable JSON. Search tells whether a
        // list or a single record is the right shape.
        bool Complete, Search;
        int Kind;
        const char* ReasonHolds;
    } cases[] = {
        {"synced, with null and unknown fields", 200, synced, true, false, AnswerSynced, ""},
        {"plain only", 200, R"({"plainLyrics":"words here","syncedLyrics":null})", true, false,
         AnswerPlain, "plain"},
        {"an empty synced lyric", 200, R"({"plainLyrics":null,"syncedLyrics":""})", true, false,
         AnswerNoMatch, "no lyrics"},
        {"instrumental", 200, R"({"instrumental":true,"plainLyrics":null,"syncedLyrics":null})",
         true, false, AnswerInstrumental, "instrumental"},
        {"not found", 404,
         R"({"message":"Failed to find specified track","name":"TrackNotFound","statusCode":404})",
         true, false, AnswerNoMatch, "does not know"},
        {"validation error in JSON", 400,
         R"({"code":400,"name":"ValidationError","message":"duration: must be a number"})", true,
         false, AnswerRefused, "duration: must be a number"},
        {"validation error in text", 400, "Failed to deserialize query string\r\n", true, false,
         AnswerRefused, "Failed to deserialize query string"},
        {"server fault", 500, R"({"statusCode":500,"name":"Oops"})", true, false, AnswerServerFault,
         "500"},
        {"the gateway's HTML page", 504, "<html><body><h1>504 Gateway Time-out</h1></body></html>",
         true, false, AnswerServerFault, "HTML"},
        {"slow down", 429, "", true, false, AnswerServerFault, "429"},
        {"garbage", 200, "}{ crumbs", true, false, AnswerUnusable, "not JSON"},
        {"JSON that ends early", 200, R"({"id":1,"trackName":"Moss)", true, false, AnswerUnusable,
         "ends before"},
        {"a body the network cut", 200, synced.substr(0, 40), false, false, AnswerServerFault,
         "cut short"},
        {"an HTML page with 200", 200, "  <!DOCTYPE html><p>hi</p>", true, false, AnswerUnusable,
         "HTML"},
        {"a list for a get", 200, "[]", true, false, AnswerUnusable, "shape"},
        {"a record for a search", 200, synced, true, true, AnswerUnusable, "shape"},
        {"a number", 200, "42", true, false, AnswerUnusable, "not a track"},
        {"nested past any answer", 200, std::string(5000, '[') + std::string(5000, ']'), true, true,
         AnswerUnusable, "nested"},
        {"search with a fit", 200, "[1,\"x\"," + synced + "]", true, true, AnswerSynced, ""},
        {"search without one", 200,
         R"([{"trackName":"Moss Engine","artistName":"Quiet Gears","duration":300,"syncedLyrics":"[00:01.00] a"}])",
         true, true, AnswerNoMatch, "fits"},
        {"an empty search", 200, "[]", true, true, AnswerNoMatch, "fits"},
    };
    for (const Case& c : cases) {
        // A fresh verdict for each case, so no lyric or reason carries over from the one before.
        AnswerVerdict verdict;
        JudgeAnswer(c.Status, c.Body, c.Complete, c.Search, query, &verdict);
        EXPECT_EQ(c.Kind, verdict.Kind) << c.What << ": " << verdict.Reason;
        EXPECT_NE(std::string::npos, verdict.Reason.find(c.ReasonHolds))
            << c.What << ": " << verdict.Reason;
        // Comparing two truths checks both directions: a synced verdict must bring its text, and
        // any other kind must bring none that a caller could take for a lyric.
        EXPECT_EQ(c.Kind == AnswerSynced, !verdict.SyncedLrc.empty()) << c.What;
        EXPECT_EQ(c.Kind == AnswerSynced, verdict.Reason.empty()) << c.What;
    }
}

// A field of the wrong type is dropped by itself and the rest of the record is still read.
TEST(LrclibAnswer, RecordFieldsAreReadWithTheirTypes) {
    LrclibBody body;
    ReadLrclibBody(R"({"id":3405691582,"trackName":"Gl\u00e4s","artistName":5,"duration":"long",)"
                   R"("instrumental":"yes","plainLyrics":null})",
                   &body);
    // Stops the test here if no record was read, since Records[0] below would then be out of
    // range.
    ASSERT_EQ(BodyRecord, body.Kind);
    const LrclibRecord& record = body.Records[0];
    // The id is above 2147483647, so it would not survive a signed 32-bit integer.
    EXPECT_EQ(3405691582LL, record.Id);
    EXPECT_EQ("Gl\xc3\xa4s", record.TrackName);
    EXPECT_EQ("", record.ArtistName);
    // A negative length means unknown, like the -1 in the search cases; a zero would be taken for
    // a real length and rule the record out.
    EXPECT_LT(record.Duration, 0);
    EXPECT_FALSE(record.Instrumental);
    // A null field and one that is missing altogether both count as not given.
    EXPECT_FALSE(record.HasPlain);
    EXPECT_FALSE(record.HasSynced);
}
} // namespace
