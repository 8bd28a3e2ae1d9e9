// The online lookup against a replay of the lyric service (scripts/with-lrclib-replay starts it
// around this program, with the answers in replay.json). What the client asked is checked from
// the server's own request log: targets, count, spacing and User-Agent.
#include "lyrictool/lrclib.h"
#include "lyrictool/miss_memory.h"
#include "sorivel_version.h"
#include "tests/support/test_files.h"
#include <windows.h>
#include <gtest/gtest.h>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {
// An unset variable comes back as an empty string, because building a std::string from getenv's
// null would be undefined. Unset and empty therefore look the same, which SetUp relies on for its
// check.
std::string Env(const char* name) {
    const char* value = getenv(name);
    return value ? value : "";
}

// One log line split at its first two tabs: milliseconds, request target, User-Agent. The tests
// use the times only as differences between two requests.
struct LoggedRequest {
    long long AtMs;
    std::string Target, Agent;
};

// Reads the whole file anew on each call, so requests logged since the last call are seen. The
// variable holds a Unix path and Wine maps Z: to the root: /tmp/a.log becomes Z:\tmp\a.log.
std::string ServerLog() {
    std::string path = "Z:" + Env("SORIVEL_REPLAY_LOG");
    for (char& c : path) {
        c = c == '/' ? '\\' : c;
    }
    return ReadTestFile(path);
}

// Where this test's requests begin in the server's log, which the whole program shares.
size_t LogStart = 0;

// The server's log lines since the test began whose target holds `needle`.
std::vector<LoggedRequest> RequestsFor(const std::string& needle) {
    std::string log = ServerLog();
    std::vector<LoggedRequest> found;
    size_t at = LogStart;
    while (at < log.size()) {
        // A last line without a newline gives npos: the rest of the log is taken as the line, and
        // `at` moves to the end, which stops the loop.
        size_t end = log.find('\n', at);
        std::string line = log.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? log.size() : end + 1;
        // With no tab at all, tab1 is npos and tab1 + 1 wraps to 0. The second search then finds
        // nothing either, so testing tab2 alone covers lines with no tab and with one.
        size_t tab1 = line.find('\t'), tab2 = line.find('\t', tab1 + 1);
        if (tab2 == std::string::npos || line.find(needle) == std::string::npos) {
            continue;
        }
        // For "1500<tab>/api/get<tab>x" the tabs are at 4 and 13, so the target starts at 5 and is
        // 13 - 4 - 1 = 8 characters long. Everything after the second tab is the agent.
        found.push_back({atoll(line.substr(0, tab1).c_str()),
                         line.substr(tab1 + 1, tab2 - tab1 - 1), line.substr(tab2 + 1)});
    }
    return found;
}

// Gives each test a fresh session, a fresh APPDATA folder and its own starting point in the shared
// server log, so counts and remembered misses don't leak from one test to the next.
class OnlineLookup : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT leaves SetUp at once, and GoogleTest then skips the test body, so no
        // lookup runs without a replay address.
        ASSERT_FALSE(Env("SORIVEL_LRCLIB_URL").empty()) << "run under scripts/with-lrclib-replay";
        // A byte offset into the log, taken before the test can send anything. RequestsFor starts
        // reading here and so leaves out the requests of earlier tests.
        LogStart = ServerLog().size();
        // Each test keeps its own miss memory.
        appData = NewTestRoot();
        // Must come before Open: the miss memory's path lies under APPDATA, and a session opened
        // earlier would not be tied to this test's folder.
        SetEnvironmentVariableA("APPDATA", appData.c_str());
        session = Open(Env("SORIVEL_LRCLIB_URL"), false);
    }
    // Closes whatever `session` points to at the end, so a test that closes it midway has to store
    // a newly opened one or null there.
    void TearDown() override { CloseOnlineSession(session); }

    // The caller closes the session it gets. EXPECT is used since ASSERT needs a function
    // returning void; after a failed open the result can be null, hence the check before the limit
    // is set.
    OnlineSession* Open(const std::string& url, bool retryMisses) {
        OnlineSession* made = nullptr;
        std::string why;
        EXPECT_TRUE(OpenOnlineSession(url, retryMisses, &made, &why)) << why;
        if (made) {
            // The answer limit shortened so the slow answer costs seconds, not minutes.
            made->AnswerLimitMs = 2500;
        }
        return made;
    }

    // Runs one lookup on the given session and returns the whole answer. A length of 0 stands for
    // unknown.
    OnlineAnswer Ask(OnlineSession* on, const char* title, const char* artist, const char* album,
                     int length) {
        OnlineQuery query = {title, artist, album, length};
        OnlineAnswer answer;
        LookUpOnline(on, query, &answer);
        return answer;
    }

    std::string appData;
    OnlineSession* session = nullptr;
};

TEST_F(OnlineLookup, FirstQueryNamesTrackArtistAlbumAndLengthAndFindsTheSyncedLyric) {
    OnlineAnswer answer = Ask(session, "Paper Comet", "Moth Radio", "Night Ferries", 187);
    EXPECT_EQ(OnlineSynced, answer.Outcome) << answer.Reason;
    EXPECT_EQ(1, answer.Requests);
    EXPECT_NE(std::string::npos, answer.SyncedLrc.find("[00:04.75] The radio hums in moth"));
    std::vector<LoggedRequest> log = RequestsFor("track_name=Paper%20Comet");
    // ASSERT, not EXPECT: log[0] is read next and must exist.
    ASSERT_EQ(1u, log.size());
    EXPECT_EQ(
        "/api/get?track_name=Paper%20Comet&artist_name=Moth%20Radio&album_name=Night%20Ferries"
        "&duration=187",
        log[0].Target);
    EXPECT_EQ(std::string("sorivel-lyrics/") + SORIVEL_VERSION, log[0].Agent);
}

// The title literal is split after \x91 because a hex escape takes in every hex digit that
// follows, and the "a" of "and" is one. On the wire each UTF-8 byte is escaped by itself: \xc3\xa9
// becomes %C3%A9.
TEST_F(OnlineLookup, NamesAreSentAsPercentEncodedUtf8AndNullFieldsAreAbsent) {
    // No album: the first query is the one without it; the record's album is null.
    OnlineAnswer answer = Ask(session,
                              "Caf\xc3\xa9 \xc3\x91"
                              "and\xc3\xba",
                              "S\xc3\xb8ren \xc3\x86lv", "", 120);
    EXPECT_EQ(OnlineSynced, answer.Outcome) << answer.Reason;
    std::vector<LoggedRequest> log = RequestsFor("track_name=Caf%C3%A9");
    ASSERT_EQ(1u, log.size());
    EXPECT_EQ("/api/get?track_name=Caf%C3%A9%20%C3%91and%C3%BA&artist_name=S%C3%B8ren%20%C3%86lv"
              "&duration=120",
              log[0].Target);
}

// Outcomes that are not a synced lyric, each with its reason and the requests it took.
struct OutcomeCase {
    const char* Title;
    const char* Artist;
    const char* Album;
    int Length;
    OnlineOutcome Outcome;
    // Counts every request sent for the song, retries included.
    int Requests;
    // A piece of text the reason must contain, not the whole reason.
    const char* ReasonHolds;
};

class OnlineOutcomes : public OnlineLookup, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(OnlineOutcomes, EndsWithItsOutcomeReasonAndRequestCount) {
    const OutcomeCase& c = GetParam();
    OnlineAnswer answer = Ask(session, c.Title, c.Artist, c.Album, c.Length);
    EXPECT_EQ(c.Outcome, answer.Outcome) << answer.Reason;
    EXPECT_EQ(c.Requests, answer.Requests);
    EXPECT_NE(std::string::npos, answer.Reason.find(c.ReasonHolds)) << answer.Reason;
    std::string encoded = PercentEncode(c.Title);
    // Compares the client's own count with what the server saw. The closing "&" ends the title, so
    // a longer title that starts the same is not counted.
    EXPECT_EQ(static_cast<size_t>(c.Requests), RequestsFor("track_name=" + encoded + "&").size());
    EXPECT_TRUE(answer.SyncedLrc.empty());
}

// Three requests mean the full round: exact query with album, exact query without it, then search.
// Two mean the first query and its one retry, after which the song is given up. An answer that is
// not JSON moves on to the next query instead, so that row fails only after three.
INSTANTIATE_TEST_SUITE_P(
    Replay, OnlineOutcomes,
    ::testing::Values(
        // plain lyrics from the first query; the other two still look for a synced one
        OutcomeCase{"Velvet Gravel", "Dune Pockets", "Loose Sand", 150, OnlinePlainOnly, 3,
                    "plain"},
        OutcomeCase{"Hum of Radiators", "Boiler Room Nine", "Pipes", 240, OnlineInstrumental, 1,
                    "instrumental"},
        OutcomeCase{"Nobody Sings This", "Empty Hall", "Void", 200, OnlineNotFound, 3,
                    "does not know"},
        // 504 with the gateway's HTML page, its retry the same: the song stops there
        OutcomeCase{"Wired Orchard", "Apple Cable", "Grid", 210, OnlineFailed, 2, "504"},
        OutcomeCase{"Sleepy Anvil", "Forge Cats", "Embers", 100, OnlineFailed, 2, "in time"},
        OutcomeCase{"Static Biscuit", "Crumb Unit", "Tin", 130, OnlineFailed, 3, "not JSON"},
        // a body cut short is neither a server fault nor a timeout: not retried
        OutcomeCase{"Half Kettle", "Steam Twins", "Whistle", 90, OnlineFailed, 1, "cut short"},
        OutcomeCase{"Enormous Quilt", "Patch Work", "Seams", 300, OnlineNotFound, 3, "2 MiB"},
        // the same without a length announced: reading stops at the limit
        OutcomeCase{"Endless Scarf", "Knit Loop", "Wool", 300, OnlineNotFound, 3, "2 MiB"}));

TEST_F(OnlineLookup, BodyInChunksIsReadWhole) {
    OnlineAnswer answer = Ask(session, "Chunky Soup", "Ladle Band", "Broth", 140);
    EXPECT_EQ(OnlineSynced, answer.Outcome) << answer.Reason;
    // The size and the final newline together show that neither the middle nor the end of the
    // chunked body was lost.
    EXPECT_GT(answer.SyncedLrc.size(), 90000u);
    EXPECT_EQ('\n', answer.SyncedLrc.back());
}

TEST_F(OnlineLookup, HtmlErrorPageIsNamedInTheReason) {
    OnlineAnswer answer = Ask(session, "Wired Orchard", "Apple Cable", "Grid", 210);
    EXPECT_NE(std::string::npos, answer.Reason.find("HTML")) << answer.Reason;
}

TEST_F(OnlineLookup, ValidationErrorsInJsonAndTextPassToTheNextQuery) {
    OnlineAnswer answer = Ask(session, "Crooked Lamp", "Fen Wick", "Shade Works", 199);
    EXPECT_EQ(OnlineSynced, answer.Outcome) << answer.Reason;
    // The first two queries are turned down and the third answers. A retry of either refusal would
    // push the count above three.
    EXPECT_EQ(3, answer.Requests);
    EXPECT_NE(std::string::npos, answer.SyncedLrc.find("crooked lamp"));
}

TEST_F(OnlineLookup, ServerFaultIsRetriedOnceTwoSecondsLater) {
    OnlineAnswer answer = Ask(session, "Tidal Spoon", "Gull Parade", "Harbor", 175);
    EXPECT_EQ(OnlineSynced, answer.Outcome) << answer.Reason;
    EXPECT_EQ(2, answer.Requests);
    std::vector<LoggedRequest> log = RequestsFor("track_name=Tidal%20Spoon");
    ASSERT_EQ(2u, log.size());
    // Equal targets show that the second request repeats the first query and is not the next one
    // in the round.
    EXPECT_EQ(log[0].Target, log[1].Target);
    // The bound is 100 ms under the two seconds, leaving room for timing jitter.
    EXPECT_GE(log[1].AtMs - log[0].AtMs, 1900);
}

TEST_F(OnlineLookup, SearchPicksTheOneRecordThatFitsAmongJunk) {
    OnlineAnswer answer = Ask(session, "Lantern Tide", "Copper Finch", "Sea Glass", 203);
    EXPECT_EQ(OnlineSynced, answer.Outcome) << answer.Reason;
    EXPECT_EQ(3, answer.Requests);
    EXPECT_NE(std::string::npos, answer.SyncedLrc.find("Lanterns drift past the copper bird"));
    std::vector<LoggedRequest> log = RequestsFor("track_name=Lantern%20Tide");
    ASSERT_EQ(3u, log.size());
    EXPECT_EQ("/api/get?track_name=Lantern%20Tide&artist_name=Copper%20Finch&duration=203",
              log[1].Target);
    // The search carries no duration, so picking the record that fits the 203 seconds is left to
    // the client.
    EXPECT_EQ("/api/search?track_name=Lantern%20Tide&artist_name=Copper%20Finch", log[2].Target);
}

TEST_F(OnlineLookup, UnknownLengthGoesStraightToTheSearch) {
    OnlineAnswer answer = Ask(session, "Only Searched", "Quiet Index", "", 0);
    EXPECT_EQ(OnlineSynced, answer.Outcome) << answer.Reason;
    // Both exact queries are skipped; with either of them sent first, the count would be above
    // one.
    EXPECT_EQ(1, answer.Requests);
}

TEST_F(OnlineLookup, MissesAreRememberedForAWeekAcrossRunsUnlessRetried) {
    OnlineAnswer first = Ask(session, "Forgotten Hymn", "Null Choir", "Quiet", 222);
    ASSERT_EQ(OnlineNotFound, first.Outcome) << first.Reason;
    OnlineAnswer again = Ask(session, "Forgotten Hymn", "Null Choir", "Quiet", 222);
    EXPECT_EQ(OnlineRememberedMiss, again.Outcome);
    EXPECT_EQ(0, again.Requests);
    // Closing and reopening stands in for a second run of the program: the new session can know of
    // the miss only from the saved memory.
    CloseOnlineSession(session);
    session = Open(Env("SORIVEL_LRCLIB_URL"), false);
    EXPECT_EQ(OnlineRememberedMiss,
              Ask(session, "Forgotten Hymn", "Null Choir", "Quiet", 222).Outcome);
    // Another song is asked about as usual.
    EXPECT_EQ(OnlineSynced,
              Ask(session, "Paper Comet", "Moth Radio", "Night Ferries", 187).Outcome);

    OnlineSession* retrying = Open(Env("SORIVEL_LRCLIB_URL"), true);
    OnlineAnswer retried = Ask(retrying, "Forgotten Hymn", "Null Choir", "Quiet", 222);
    EXPECT_EQ(OnlineNotFound, retried.Outcome);
    EXPECT_EQ(3, retried.Requests);
    CloseOnlineSession(retrying);
    // Three requests from the first lookup and three from the retrying session; the two remembered
    // answers in between added none.
    EXPECT_EQ(6u, RequestsFor("track_name=Forgotten%20Hymn").size());
}

TEST_F(OnlineLookup, AMissOlderThanAWeekOrADamagedMemoryIsAskedAgain) {
    OnlineAnswer first = Ask(session, "Old Rumour", "Past Tense", "Then", 111);
    ASSERT_EQ(OnlineNotFound, first.Outcome);
    CloseOnlineSession(session);
    // If an ASSERT below ends the test early, TearDown must not get the session that was just
    // closed.
    session = nullptr;
    std::string path = MissMemoryPath();
    ASSERT_EQ(appData + "Sorivel\\lrclib-misses.txt", path);
    MissMemory memory;
    long long now = static_cast<long long>(time(nullptr));
    LoadMissMemory(path, now, &memory);
    // The entry is changed through begin() next, which needs a memory that is not empty.
    ASSERT_EQ(1u, memory.Entries.size());
    // Puts the miss one minute past the limit, so the entry is still in the file but too old to
    // count.
    memory.Entries.begin()->second.AskedAt = now - MissMemorySeconds - 60;
    std::string why;
    ASSERT_TRUE(SaveMissMemory(&memory, &why)) << why;
    session = Open(Env("SORIVEL_LRCLIB_URL"), false);
    EXPECT_EQ(3, Ask(session, "Old Rumour", "Past Tense", "Then", 111).Requests);
    CloseOnlineSession(session);

    // The lookup above missed again and was saved anew, so the file now holds a recent entry. Only
    // the damage can explain the three requests that follow.
    std::string saved = ReadTestFile(path);
    WriteTestFile(path, saved.substr(0, saved.size() - 3)); // cut inside its last line
    session = Open(Env("SORIVEL_LRCLIB_URL"), false);
    EXPECT_EQ(3, Ask(session, "Old Rumour", "Past Tense", "Then", 111).Requests);
}

TEST_F(OnlineLookup, FailuresOnlyAreNeverRemembered) {
    Ask(session, "Static Biscuit", "Crumb Unit", "Tin", 130);
    // A remembered failure would give 0 requests here; the full three show that the song is asked
    // about afresh.
    EXPECT_EQ(3, Ask(session, "Static Biscuit", "Crumb Unit", "Tin", 130).Requests);
}

TEST_F(OnlineLookup, FiveNetworkFailuresInARowStopAllAsking) {
    OnlineSession* refused = Open(Env("SORIVEL_REFUSED_URL"), false);
    ASSERT_NE(nullptr, refused);
    const char* titles[] = {"One", "Two", "Three", "Four"};
    for (const char* title : titles) {
        OnlineAnswer answer = Ask(refused, title, "Nobody Home", "", 100);
        EXPECT_EQ(OnlineFailed, answer.Outcome) << title << ": " << answer.Reason;
        EXPECT_EQ(1, answer.Requests) << "a refused connection is not retried";
    }
    // The fifth refusal in a row changes the outcome from failed to unreachable within the same
    // lookup. From then on the session answers without sending, as the sixth song shows.
    OnlineAnswer fifth = Ask(refused, "Five", "Nobody Home", "", 100);
    EXPECT_EQ(OnlineUnreachable, fifth.Outcome) << fifth.Reason;
    EXPECT_NE(std::string::npos, fifth.Reason.find("cannot be reached"));
    OnlineAnswer sixth = Ask(refused, "Six", "Nobody Home", "", 100);
    EXPECT_EQ(OnlineUnreachable, sixth.Outcome);
    EXPECT_EQ(0, sixth.Requests);
    CloseOnlineSession(refused);
}

// The limit counts failed requests, not songs, so retries add to it: 2 + 2 + 1 = 5. The third song
// gets no retry because its first request already reaches the limit.
TEST_F(OnlineLookup, ServiceThatKeepsFailingIsGivenUpAfterFiveInARow) {
    // Two songs of two timeouts each, then the first request of a third: five in a row.
    Ask(session, "Wired Orchard", "Apple Cable", "Grid", 210);
    Ask(session, "Wired Orchard", "Apple Cable", "Grid", 210);
    OnlineAnswer third = Ask(session, "Wired Orchard", "Apple Cable", "Grid", 210);
    EXPECT_EQ(OnlineUnreachable, third.Outcome) << third.Reason;
    EXPECT_EQ(1, third.Requests);
    // A song the service does know, so zero requests can only come from the session having given
    // up.
    EXPECT_EQ(0, Ask(session, "Paper Comet", "Moth Radio", "Night Ferries", 187).Requests);
    EXPECT_EQ(5u, RequestsFor("track_name=Wired%20Orchard").size());
    EXPECT_EQ(0u, RequestsFor("track_name=Paper%20Comet").size());
}

TEST_F(OnlineLookup, ServerUrlsOtherThanHttpAreRefused) {
    OnlineSession* none = nullptr;
    std::string why;
    EXPECT_FALSE(OpenOnlineSession("ftp://127.0.0.1/", false, &none, &why));
    EXPECT_FALSE(why.empty());
    // A refused address leaves the output pointer null, so there is no session to close.
    EXPECT_EQ(nullptr, none);
}

// The lookup ends as a failure, not as a miss, before any request is sent.
TEST_F(OnlineLookup, SongWithoutTitleOrArtistAsksNothing) {
    OnlineAnswer answer = Ask(session, "", "Someone", "", 100);
    EXPECT_EQ(OnlineFailed, answer.Outcome);
    EXPECT_EQ(0, answer.Requests);
}
} // namespace
