// The records as the host reads them from the loaded DLL: by offset, not by our declarations.
#include "tests/lifecycle/lifecycle_fixture.h"
#include <cstring>
#include "plugin/module.h"

namespace {
template <typename T> T At(const void* record, int offset) {
    T value;
    memcpy(&value, static_cast<const char*>(record) + offset, sizeof value);
    return value;
}
} // namespace

TEST_F(PluginRun, TheDllsHeaderGivesOneModuleWithTheHostsLayout) {
    ASSERT_NE(nullptr, Load(true));
    const PluginHeader* header = HostHeader();
    ASSERT_NE(nullptr, header);
    EXPECT_EQ(0x101, At<int>(header, 0));
    typedef PluginModule* (*ByIndex)(int);
    ByIndex byIndex = At<ByIndex>(header, 8);
    ASSERT_NE(nullptr, byIndex);
    const PluginModule* module = byIndex(0);
    EXPECT_EQ(module, byIndex(0));
    EXPECT_EQ(module, HostModule());
    EXPECT_EQ(nullptr, byIndex(1));
    EXPECT_EQ(nullptr, byIndex(-1));

    EXPECT_STREQ("Sorivel", At<const char*>(module, 0));
    EXPECT_EQ(HostWindow(), At<HWND>(module, 4)); // filled in by the host
    struct Word {
        int Offset;
        int Value;
    };
    // Sample rate and channel count are the host's (the player's 44100 and 2).
    const Word words[] = {{12, 44100}, {16, 2}, {20, 25}, {24, 25}, {28, 0}, {32, 2}, {2356, 0}};
    for (const Word& word : words) {
        EXPECT_EQ(word.Value, At<int>(module, word.Offset)) << "offset " << word.Offset;
    }
    int nonZeroSamples = 0;
    for (int offset = 36; offset < 2340; ++offset) {
        nonZeroSamples += At<unsigned char>(module, offset) != 0;
    }
    EXPECT_EQ(0, nonZeroSamples);
    for (int offset = 2340; offset <= 2352; offset += 4) {
        EXPECT_NE(nullptr, At<void*>(module, offset)) << "entry point at " << offset;
    }
    // The entry points are the module's own, not the host's copies of them.
    MEMORY_BASIC_INFORMATION where = {};
    VirtualQuery(At<void*>(module, 2344), &where, sizeof where);
    EXPECT_EQ(At<HINSTANCE>(module, 8), static_cast<HINSTANCE>(where.AllocationBase));
}
