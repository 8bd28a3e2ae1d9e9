// The version resources of the release binaries, read as Explorer's properties read them: the
// build's one version in both the numeric and the text fields, the product's name, a description,
// and no company or person named anywhere.
#include <gtest/gtest.h>
#include <windows.h>
#include <cstring>
#include <string>
#include <vector>
#include "host/files.h"
#include "sorivel_version.h"

namespace {
struct ReleaseFile {
    const char* Path; // as the build names it: a path of the build machine, drive Z: under Wine
    DWORD FileType;
};

const ReleaseFile Files[] = {
    {SORIVEL_RELEASE_DLL, VFT_DLL},
#ifdef SORIVEL_RELEASE_LYRICS
    {SORIVEL_RELEASE_LYRICS, VFT_APP},
#endif
};

std::vector<char> ReadVersionBlock(const std::string& path) {
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    std::vector<char> block(size);
    if (size == 0 || !GetFileVersionInfoA(path.c_str(), 0, size, block.data())) {
        block.clear();
    }
    return block;
}

// A string of the block's US English, Windows Latin-1 table; null when the key is missing.
const char* StringValue(std::vector<char>& block, const char* key) {
    std::string query = std::string("\\StringFileInfo\\040904E4\\") + key;
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(block.data(), query.c_str(), &value, &length) || length == 0) {
        return nullptr;
    }
    return static_cast<const char*>(value);
}

std::vector<int> VersionParts(const char* version) {
    std::vector<int> parts;
    int value = 0;
    for (const char* c = version;; ++c) {
        if (*c >= '0' && *c <= '9') {
            value = value * 10 + (*c - '0');
        } else {
            parts.push_back(value);
            value = 0;
            if (*c == '\0') {
                break;
            }
        }
    }
    parts.resize(4, 0);
    return parts;
}
} // namespace

TEST(ReleaseVersion, EveryBinaryCarriesTheBuildsVersionAndNamesNoMaker) {
    const std::vector<int> parts = VersionParts(SORIVEL_VERSION);
    for (const ReleaseFile& file : Files) {
        SCOPED_TRACE(file.Path);
        std::vector<char> block = ReadVersionBlock(WindowsPath(file.Path));
        ASSERT_FALSE(block.empty()) << "no version resource";

        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT length = 0;
        ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
        ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
        EXPECT_EQ(static_cast<DWORD>(parts[0] << 16 | parts[1]), fixed->dwFileVersionMS);
        EXPECT_EQ(static_cast<DWORD>(parts[2] << 16 | parts[3]), fixed->dwFileVersionLS);
        EXPECT_EQ(fixed->dwFileVersionMS, fixed->dwProductVersionMS);
        EXPECT_EQ(fixed->dwFileVersionLS, fixed->dwProductVersionLS);
        EXPECT_EQ(file.FileType, fixed->dwFileType);

        const char* fileVersion = StringValue(block, "FileVersion");
        const char* productVersion = StringValue(block, "ProductVersion");
        const char* productName = StringValue(block, "ProductName");
        const char* description = StringValue(block, "FileDescription");
        ASSERT_NE(nullptr, fileVersion);
        ASSERT_NE(nullptr, productVersion);
        ASSERT_NE(nullptr, productName);
        ASSERT_NE(nullptr, description);
        EXPECT_STREQ(SORIVEL_VERSION, fileVersion);
        EXPECT_STREQ(SORIVEL_VERSION, productVersion);
        EXPECT_STREQ("Sorivel", productName);
        EXPECT_EQ(0, strncmp(description, "Sorivel ", 8)) << description;
        for (const char* maker : {"CompanyName", "LegalCopyright", "LegalTrademarks"}) {
            EXPECT_EQ(nullptr, StringValue(block, maker)) << maker;
        }
    }
}
