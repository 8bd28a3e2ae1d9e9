// Any bytes as the lyric service's answer to any song. The first byte picks the status and the
// step (get or search) and whether the body came whole, the next a title length; then the title,
// then the body. Whatever the answer, the verdict either carries a synced lyric with timed lines
// whose conversion the plug-in's parser loads (or that the converter refuses with a reason), or
// a reason and no lyric. The service's normalisation gives the same text a second time.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_input.h"
#include "lyrictool/convert.h"
#include "lyrictool/lrclib.h"

namespace {
void Fail(const char* what) {
    fprintf(stderr, "fuzz_lrclib_answer: %s\n", what);
    abort();
}

const int Statuses[8] = {200, 200, 200, 200, 404, 400, 500, 504};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input = {data, size, 0};
    unsigned flags = input.Byte();
    OnlineQuery query;
    query.Title = input.Bytes(input.Byte() % 48);
    query.Artist = "Quiet Gears";
    query.Album = "Green Oil";
    query.LengthSeconds = static_cast<int>(flags >> 5) * 60;
    std::string body = input.Bytes(size);
    bool search = (flags & 8) != 0;
    bool complete = (flags & 16) == 0 || (flags & 7) != 0;

    std::string once = NormaliseForMatch(query.Title);
    if (NormaliseForMatch(once) != once) {
        Fail("the normalisation is not stable");
    }

    AnswerVerdict verdict;
    JudgeAnswer(Statuses[flags & 7], body, complete, search, query, &verdict);
    if (verdict.Kind != AnswerSynced) {
        if (verdict.Reason.empty() || !verdict.SyncedLrc.empty()) {
            Fail("a verdict without a synced lyric gives no reason, or carries a lyric");
        }
        return 0;
    }
    if (!verdict.Reason.empty() || !HasTimedLines(verdict.SyncedLrc)) {
        Fail("a synced verdict without timed lines, or with a reason");
    }
    ConvertOptions options = {1252, true};
    ConvertResult result;
    ConvertLyric(verdict.SyncedLrc, options, &result);
    if (!result.Ok) {
        if (result.Reason.empty() || !result.Output.empty()) {
            Fail("a refused conversion without a reason, or with text");
        }
        return 0;
    }
    PluginView view;
    ParseWithPlugin(result.Output, &view);
    if (!PluginShows(view)) {
        Fail("the converted lyric does not load in the plug-in's parser");
    }
    return 0;
}
