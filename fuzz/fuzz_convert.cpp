// Any bytes as a lyric file handed to the converter. The first byte chooses whether characters
// the code page lacks are replaced. A conversion either succeeds with text that the plug-in's own
// parser loads into a timeline it draws (1 to MaxLyricEntries entries, every promise to the
// display kept), in CR LF lines and within the file size limit, or it is refused with a reason
// and no text. Text of ASCII alone converts to itself a second time.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <windows.h>

#include "lyrics/locator.h"
#include "lyrictool/convert.h"
#include "tests/support/timeline_check.h"

namespace {
void Fail(const char* what) {
    fprintf(stderr, "fuzz_convert: %s\n", what);
    abort();
}

bool IsAscii(const std::string& text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    ConvertOptions options = {1252, (data[0] & 1) != 0};
    std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    ConvertResult result;
    ConvertLyric(input, options, &result);
    if (!result.Ok) {
        if (result.Reason.empty() || !result.Output.empty()) {
            Fail("a refusal without a reason, or with text");
        }
        return 0;
    }
    const std::string& out = result.Output;
    if (out.size() > MaxLyricFileSize) {
        Fail("output above the plug-in's file size limit");
    }
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i] == '\0') {
            Fail("a zero byte in the output");
        }
        bool crlf = out[i] == '\r' ? i + 1 < out.size() && out[i + 1] == '\n'
                                   : out[i] != '\n' || (i > 0 && out[i - 1] == '\r');
        if (!crlf) {
            Fail("a line end other than CR LF");
        }
    }
    if (out.size() < 2 || out.compare(out.size() - 2, 2, "\r\n") != 0) {
        Fail("the last line has no CR LF");
    }
    PluginView view;
    ParseWithPlugin(out, &view);
    if (!PluginShows(view) || !SameView(view, result.View)) {
        Fail("the plug-in's parser does not load the output as reported");
    }
    if (const char* fault = TimelineFault(static_cast<int>(out.size()))) {
        Fail(fault);
    }
    if (IsAscii(out)) {
        ConvertResult again;
        ConvertLyric(out, options, &again);
        if (!again.Ok || again.Output != out) {
            Fail("converted text does not convert to itself");
        }
    }
    return 0;
}
