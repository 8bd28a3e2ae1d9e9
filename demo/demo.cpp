// The demo: the plug-in in the stand-in host, playing a small playlist in real time as the player
// does (its loop, its titles "N. Artist - Title - Winamp", its answers). Each song
// finds its lyric in a different place: a Lyrics3 tag inside the song file, a lyric file beside
// the song, and the user's lyrics folder. Screenshots of the lyric window are written as BMP
// files at a few moments of each song.
//
//     sorivel_demo.exe <plug-in DLL> <folder of the sample lyrics> <output folder>
//
// Paths may be given as Windows paths or as absolute paths of the build machine (drive Z:).
#include <windows.h>
#include <cstdio>
#include <string>
#include <vector>
#include "demo/shots.h"
#include "host/files.h"
#include "host/host.h"
#include "resources/resource.h"

namespace {
const int SongSeconds = 16;
// When the screenshots are taken, in milliseconds from each song's start.
const int ShotMoments[] = {2500, 6500, 11500};
const int ShotCount = sizeof ShotMoments / sizeof ShotMoments[0];
// The README's pictures, from the middle shot of each song: the first song scrolls vertically,
// the second is transparent over the desktop picture, the third runs on the horizontal ribbon.
const int DocsShot = 1;
const char* const DocsNames[] = {"vertical", "transparent", "horizontal"};
// The README's animation: the first song's scrolling between these moments, a frame a callback.
const int AnimationStart = 3000;
const int AnimationEnd = 7000;
// Margin of desktop shown around the transparent window.
const int DesktopMargin = 36;

std::string Digits(int value, int width) {
    char text[16];
    snprintf(text, sizeof text, "%0*d", width, value);
    return text;
}

// A short MPEG-1 Layer III stream of silent frames, then, for a lyric that is not empty, a
// Lyrics3 v2 tag holding it (behind an indication field, where readers look for the lyric
// field), and an ID3v1 tag.
std::string SongWithLyrics3Tag(const std::string& lyric, const std::string& title) {
    std::string song;
    const unsigned char header[] = {0xFF, 0xFB, 0x90, 0x64}; // 128 kbit/s, 44.1 kHz, no CRC
    const int frameBytes = 417;
    for (int frame = 0; frame < 8; ++frame) {
        song.append(reinterpret_cast<const char*>(header), sizeof header);
        song.append(frameBytes - sizeof header, '\0');
    }
    if (!lyric.empty()) {
        std::string block = "LYRICSBEGIN";
        block += "IND" + Digits(2, 5) + "10";
        block += "LYR" + Digits(static_cast<int>(lyric.size()), 5) + lyric;
        song += block + Digits(static_cast<int>(block.size()), 6) + "LYRICS200";
    }
    std::string id3 = "TAG" + title;
    id3.resize(128, '\0');
    song += id3;
    return song;
}

struct Run {
    std::string Output;
    int Song = -1;
    DWORD SongStart = 0;
    int ShotsTaken = 0; // of the current song
    int Saved = 0;
    int Frames = 0;
};

// About every 100 ms on the host's main thread, while the playlist plays.
void Watch(void* argument) {
    Run* run = static_cast<Run*>(argument);
    DWORD now = GetTickCount();
    if (HostCurrent() != run->Song) {
        run->Song = HostCurrent();
        run->SongStart = now;
        run->ShotsTaken = 0;
        HWND window = FindWindowA("Wuno_VisLyric", nullptr);
        // The second song is shown transparent, over the desktop picture.
        if (window && (run->Song == 1 || run->Song == 2)) {
            PostMessageA(window, WM_COMMAND, IDM_TRANSPARENT, 0); // on, then off again
        }
        // The last song shows the other scroll mode: the lines on one ribbon moving left.
        if (window && run->Song == 2) {
            PostMessageA(window, WM_COMMAND, IDM_SCROLL_HORIZONTAL, 0);
        }
    }
    const DWORD played = now - run->SongStart;
    if (run->Song == 0 && played >= AnimationStart && played < AnimationEnd) {
        HWND window = FindWindowA("Wuno_VisLyric", nullptr);
        char frame[64];
        snprintf(frame, sizeof frame, "docs\\frames\\frame-%03d.bmp", run->Frames);
        if (window && SaveWindowShot(window, run->Output + frame)) {
            ++run->Frames;
        }
    }
    if (run->ShotsTaken >= ShotCount ||
        now - run->SongStart < static_cast<DWORD>(ShotMoments[run->ShotsTaken])) {
        return;
    }
    HWND window = FindWindowA("Wuno_VisLyric", nullptr);
    char name[64];
    snprintf(name, sizeof name, "song%d-%02ds.bmp", run->Song + 1,
             ShotMoments[run->ShotsTaken] / 1000);
    ++run->ShotsTaken;
    std::string path = run->Output + name;
    if (window && SaveWindowShot(window, path)) {
        ++run->Saved;
        printf("screenshot %s\n", path.c_str());
        fflush(stdout);
    }
    if (window && run->ShotsTaken - 1 == DocsShot && run->Song >= 0 && run->Song < 3) {
        std::string docs = run->Output + "docs\\" + DocsNames[run->Song] + ".bmp";
        RECT around;
        GetWindowRect(window, &around);
        InflateRect(&around, DesktopMargin, DesktopMargin);
        if (run->Song == 1 ? SaveScreenShot(around, docs) : SaveWindowShot(window, docs)) {
            ++run->Saved;
        }
    }
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr,
                "usage: sorivel_demo <plug-in DLL> <sample lyrics folder> <output folder>\n");
        return 2;
    }
    const std::string dll = WindowsPath(argv[1]);
    const std::string samples = AsFolder(WindowsPath(argv[2]));
    const std::string output = AsFolder(WindowsPath(argv[3]));
    const std::string hostFolder = output + "player\\";
    const std::string music = output + "music\\";
    const std::string lyricsFolder = output + "lyrics\\";

    std::string tideClock, paperLanterns, nightBus;
    if (!ReadWholeFile(samples + "Tide Clock.txt", &tideClock) ||
        !ReadWholeFile(samples + "Paper Lanterns.lrc", &paperLanterns) ||
        !ReadWholeFile(samples + "Night Bus.txt", &nightBus)) {
        fprintf(stderr, "sample lyrics not found in %s\n", samples.c_str());
        return 1;
    }
    // One source each: the tag inside the song, the file beside it, the lyrics folder.
    bool written =
        WriteWholeFile(music + "Tide Clock.mp3", SongWithLyrics3Tag(tideClock, "Tide Clock")) &&
        WriteWholeFile(music + "Paper Lanterns.mp3", SongWithLyrics3Tag("", "Paper Lanterns")) &&
        WriteWholeFile(music + "Paper Lanterns.lrc", paperLanterns) &&
        WriteWholeFile(music + "Night Bus.mp3", SongWithLyrics3Tag("", "Night Bus")) &&
        WriteWholeFile(lyricsFolder + "Night Bus.txt", nightBus);
    if (!written) {
        fprintf(stderr, "cannot write the demo files under %s\n", output.c_str());
        return 1;
    }

    if (!HostCreate(hostFolder)) {
        fprintf(stderr, "cannot create the host window\n");
        return 1;
    }
    MakeFolders(hostFolder + "Plugins\\");
    const std::string ini = hostFolder + "Plugins\\plugin.ini";
    DeleteFileA(ini.c_str());
    WritePrivateProfileStringA("Sorivel", "LyricDir", lyricsFolder.c_str(), ini.c_str());
    WritePrivateProfileStringA("Sorivel", "Screen_x", "60", ini.c_str());
    // Below the strip where Wine shows its tray icons when no desktop has a notification area.
    WritePrivateProfileStringA("Sorivel", "Screen_y", "100", ini.c_str());
    // A face installed here (the one Wine shows for Arial), so the preferences show it chosen.
    WritePrivateProfileStringA("Sorivel", "FontName", "Liberation Sans", ini.c_str());

    HostSetPlaylist({
        {music + "Tide Clock.mp3", "Sorivel Demo - Tide Clock", SongSeconds},
        {music + "Paper Lanterns.mp3", "Sorivel Demo - Paper Lanterns", SongSeconds},
        {music + "Night Bus.mp3", "Sorivel Demo - Night Bus", SongSeconds},
    });
    // Stands in for the user's wallpaper around the lyric window (placed by Screen_x/y above).
    HWND desktop = CreateDesktopPicture({0, 0, 640, 480});
    if (!HostLoadPlugin(dll)) {
        fprintf(stderr, "cannot load the plug-in %s\n", dll.c_str());
        HostDestroy();
        return 1;
    }
    if (HostStartVis() != 0) {
        fprintf(stderr, "the plug-in did not start\n");
        HostDestroy();
        return 1;
    }
    printf("playing %d songs of %d s in real time\n", 3, SongSeconds);
    fflush(stdout);
    Run run;
    run.Output = output;
    HostPlayRealTime(-1, Watch, &run);
    if (SavePreferencesShot(output + "docs\\preferences.bmp")) {
        ++run.Saved;
    }
    HostStopVis();
    HostDestroy();
    DestroyWindow(desktop);
    printf("done: %d screenshots\n", run.Saved);
    return run.Saved > 0 ? 0 : 1;
}
