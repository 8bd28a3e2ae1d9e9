// The lyric service asked about one song after another, as a good client of it: one request at a
// time, at most MaxRequestsPerSong per song, one retry after a server fault or a timeout, and no
// more asking once it has failed FailuresBeforeUnreachable times in a row.
#include "lyrictool/lrclib.h"

#include <windows.h>
#include <cstdio>
#include <ctime>
#include "lyrictool/http.h"
#include "lyrictool/miss_memory.h"
#include "lyrictool/unicode.h"
#include "sorivel_version.h"

namespace {
// A save now and then keeps most of a long run's memory if the program is ended from outside.
const int SaveEvery = 50;

std::string MissKey(const OnlineQuery& query) {
    char length[16];
    snprintf(length, sizeof length, "%d", query.LengthSeconds);
    // '|' is punctuation, so no normalised name holds it.
    return NormaliseForMatch(query.Title) + "|" + NormaliseForMatch(query.Artist) + "|" +
           NormaliseForMatch(query.Album) + "|" + length;
}

std::string BaseUrl(const std::string& serverUrl) {
    if (!serverUrl.empty()) {
        return serverUrl;
    }
    wchar_t value[2048];
    DWORD n = GetEnvironmentVariableW(L"SORIVEL_LRCLIB_URL", value, ARRAYSIZE(value));
    if (n == 0 || n >= ARRAYSIZE(value)) {
        return LrclibDefaultUrl;
    }
    return Utf8Of(value, n);
}

const char* OutcomeWords(int outcome) {
    switch (outcome) {
    case OnlinePlainOnly:
        return "only plain lyrics";
    case OnlineInstrumental:
        return "instrumental";
    default:
        return "not found";
    }
}

std::string DayOf(long long seconds) {
    time_t when = static_cast<time_t>(seconds);
    struct tm* day = gmtime(&when);
    char text[32] = "an earlier run";
    if (day) {
        strftime(text, sizeof text, "%Y-%m-%d", day);
    }
    return text;
}

// What one step of the lookup came to, after its retry if it had one.
struct StepResult {
    AnswerVerdict Verdict;
    bool Unreachable; // this step's failure was the last the service gets
    bool Stop;        // the song's lookup ends here (the service is failing)
};

// One request; counts it, and keeps the failures in a row.
void Ask(OnlineSession* session, const std::string& target, bool search, const OnlineQuery& query,
         OnlineAnswer* answer, AnswerVerdict* verdict, bool* retryable) {
    HttpResult result;
    HttpGet(session->Http, target, session->ConnectLimitMs, session->AnswerLimitMs, MaxAnswerBytes,
            &result);
    ++answer->Requests;
    *retryable = false;
    if (!result.Answered) {
        *verdict = AnswerVerdict();
        verdict->Kind = AnswerServerFault;
        verdict->Reason = "the service cannot be reached: " + result.Failure;
        *retryable = result.TimedOut;
        ++session->FailuresInARow;
        return;
    }
    if (result.TooLarge) {
        *verdict = AnswerVerdict();
        verdict->Kind = AnswerUnusable;
        verdict->Reason = "the service's answer is larger than 2 MiB";
        session->FailuresInARow = 0;
        return;
    }
    JudgeAnswer(result.Status, result.Body, result.Complete, search, query, verdict);
    // Server faults count with the network's: a gateway that keeps answering 502 is as far out
    // of reach as a server that does not answer at all.
    if (verdict->Kind == AnswerServerFault) {
        ++session->FailuresInARow;
        *retryable = result.Status >= 500 || result.TimedOut;
        if (!result.Complete && !result.Failure.empty()) {
            verdict->Reason += " (" + result.Failure + ")";
        }
    } else {
        session->FailuresInARow = 0;
    }
}

void RunStep(OnlineSession* session, const std::string& target, bool search,
             const OnlineQuery& query, bool* retried, OnlineAnswer* answer, StepResult* step) {
    step->Unreachable = false;
    step->Stop = false;
    bool retryable = false;
    Ask(session, target, search, query, answer, &step->Verdict, &retryable);
    // The one retry counts among the song's requests: the limit per song is what the service
    // sees from us, whatever the reason for asking.
    if (retryable && !*retried && answer->Requests < MaxRequestsPerSong &&
        session->FailuresInARow < FailuresBeforeUnreachable) {
        *retried = true;
        Sleep(session->RetryDelayMs);
        Ask(session, target, search, query, answer, &step->Verdict, &retryable);
    }
    if (session->FailuresInARow >= FailuresBeforeUnreachable) {
        session->Unreachable = true;
        step->Unreachable = true;
    }
    step->Stop = step->Verdict.Kind == AnswerServerFault;
}

void UnreachableAnswer(const std::string& last, OnlineAnswer* answer) {
    answer->Outcome = OnlineUnreachable;
    char count[16];
    snprintf(count, sizeof count, "%d", FailuresBeforeUnreachable);
    answer->Reason = std::string("the lyric service cannot be reached (") + count +
                     " failures in a row; no more songs are asked about)";
    if (!last.empty()) {
        answer->Reason += ": " + last;
    }
}
} // namespace

bool OpenOnlineSession(const std::string& serverUrl, bool retryMisses, OnlineSession** session,
                       std::string* why) {
    *session = nullptr;
    HttpClient* http = nullptr;
    if (!OpenHttpClient(BaseUrl(serverUrl), std::string("sorivel-lyrics/") + SORIVEL_VERSION, &http,
                        why)) {
        return false;
    }
    OnlineSession* made = new OnlineSession();
    made->Http = http;
    made->Misses = new MissMemory();
    LoadMissMemory(MissMemoryPath(), static_cast<long long>(time(nullptr)), made->Misses);
    made->RetryMisses = retryMisses;
    made->RetryDelayMs = 2000;
    made->AnswerLimitMs = 20000;
    made->ConnectLimitMs = 10000;
    *session = made;
    return true;
}

void LookUpOnline(OnlineSession* session, const OnlineQuery& query, OnlineAnswer* answer) {
    *answer = OnlineAnswer();
    answer->Outcome = OnlineFailed;
    if (NormaliseForMatch(query.Title).empty() || NormaliseForMatch(query.Artist).empty()) {
        answer->Reason = "no title and artist to ask the lyric service about";
        return;
    }
    if (session->Unreachable) {
        UnreachableAnswer(std::string(), answer);
        return;
    }
    long long now = static_cast<long long>(time(nullptr));
    std::string key = MissKey(query);
    if (!session->RetryMisses) {
        if (const MissEntry* miss = FindMiss(*session->Misses, key, now)) {
            answer->Outcome = OnlineRememberedMiss;
            answer->Reason = std::string("asked on ") + DayOf(miss->AskedAt) + ": " +
                             OutcomeWords(miss->Outcome) + "; asked again a week later";
            return;
        }
    }

    // The get endpoint wants a length; without one only the search can find the song.
    std::string targets[3];
    bool searches[3];
    int count = 0;
    if (query.LengthSeconds > 0 && !NormaliseForMatch(query.Album).empty()) {
        targets[count] = LrclibGetTarget(query, true);
        searches[count++] = false;
    }
    if (query.LengthSeconds > 0) {
        targets[count] = LrclibGetTarget(query, false);
        searches[count++] = false;
    }
    targets[count] = LrclibSearchTarget(query);
    searches[count++] = true;

    bool retried = false, plain = false, instrumental = false, noMatch = false;
    bool allAnswered = true;
    std::string trouble;
    for (int i = 0; i < count; ++i) {
        if (answer->Requests >= MaxRequestsPerSong) {
            allAnswered = false;
            break;
        }
        StepResult step;
        RunStep(session, targets[i], searches[i], query, &retried, answer, &step);
        const AnswerVerdict& verdict = step.Verdict;
        if (step.Unreachable) {
            UnreachableAnswer(verdict.Reason, answer);
            return;
        }
        if (verdict.Kind == AnswerSynced) {
            answer->Outcome = OnlineSynced;
            answer->SyncedLrc = verdict.SyncedLrc;
            answer->PlainLyrics = verdict.PlainLyrics;
            return;
        }
        if (verdict.Kind == AnswerPlain && !plain) {
            plain = true;
            answer->PlainLyrics = verdict.PlainLyrics;
        }
        if (verdict.Kind == AnswerInstrumental) {
            instrumental = true;
            break; // the service's own word on the track: no other query will find words
        }
        noMatch = noMatch || verdict.Kind == AnswerNoMatch;
        if (verdict.Kind == AnswerRefused || verdict.Kind == AnswerUnusable ||
            verdict.Kind == AnswerServerFault) {
            allAnswered = false;
            trouble = verdict.Reason;
        }
        if (step.Stop) {
            break;
        }
    }

    if (plain) {
        answer->Outcome = OnlinePlainOnly;
        answer->Reason = "the lyric service has only plain (unsynced) lyrics";
    } else if (instrumental) {
        answer->Outcome = OnlineInstrumental;
        answer->Reason = "the lyric service marks the track instrumental";
    } else if (noMatch) {
        answer->Outcome = OnlineNotFound;
        answer->Reason = "the lyric service does not know the track";
        if (!trouble.empty()) {
            answer->Reason += " (and " + trouble + ")";
        }
    } else {
        answer->Outcome = OnlineFailed;
        answer->Reason =
            trouble.empty() ? "the lyric service's answers could not be used" : trouble;
    }
    // Only a song every query was answered for is a miss: a fault may be gone tomorrow.
    if (allAnswered && answer->Outcome != OnlineFailed) {
        RememberMiss(session->Misses, key, now, answer->Outcome);
        if (session->Misses->Unsaved >= SaveEvery) {
            std::string why;
            SaveMissMemory(session->Misses, &why);
        }
    }
}

void CloseOnlineSession(OnlineSession* session) {
    if (!session) {
        return;
    }
    if (session->Misses->Unsaved > 0) {
        std::string why;
        SaveMissMemory(session->Misses, &why); // a memory that cannot be kept only costs requests
    }
    delete session->Misses;
    CloseHttpClient(session->Http);
    delete session;
}
