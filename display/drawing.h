// The one owner of the lyric window's drawing objects: LyricFont and the LineHeight measured
// with it, BackgroundBrush, BackBuffer and BackgroundSnapshot (fields of DisplayState), the
// frames' line cache, and the three memory contexts they are drawn through. The contexts are
// made once and keep their objects selected for as long as those objects live, so a frame
// selects nothing.
//
// Who may touch what: the contexts, and the objects selected into them, only under the drawing
// lock. The lock's holders never send a message to another thread while they hold it, so it
// cannot deadlock against the host's queries.
#pragma once
#include <windows.h>

// What a lyric font is made from: the settings' FontSize, Bold and Italic (or the General
// page's controls, for its preview), a character set and a face.
struct LyricFontRequest {
    int Size; // character height in pixels; the font is asked for with its negation
    bool Bold;
    bool Italic;
    int CharSet;
    const char* Face;
};

// CreateFontA for the request; null when no font results.
HFONT CreateLyricFont(const LyricFontRequest& request);
// Every lyric font is made through this: the lyric window's, the General page's apply and its
// preview. A variable so that the Arial fallback can be driven where the platform's font mapper
// always finds some face (Wine maps every name to an installed one).
typedef HFONT (*LyricFontMaker)(const LyricFontRequest& request);
extern LyricFontMaker MakeLyricFont;
// The request the settings describe, with the character set of `charSet` and `face`.
LyricFontRequest SettingsFontRequest(int charSet, const char* face);

// Height of the sample text every line pitch is measured with, in the font selected into `dc`.
int SampleTextHeight(HDC dc);
// `lineSpace` plus the sample height of `font`, held within 32 bits (a hand-edited LineSpace
// near the limit must not wrap). Measured on a memory context of its own: any thread may call.
// When no context can be made it is `lineSpace` alone; once that font is LyricFont, the first
// BackBufferContext that can be had (the next fit or frame) measures LineHeight again.
int MeasureLineHeight(HFONT font, int lineSpace);

// Initialise's LyricFont, LineHeight and BackgroundBrush from Settings. A face that makes no
// font falls back to "Arial" with Language 0, and Settings keep the fallback. Objects an earlier
// apply left (made while the plug-in was stopped) are released first.
void MakeLyricFontAndBrush();
// The General page's apply: `font`, `brush` and `lineHeight` take the place of the current
// ones in one step under the drawing lock, and the old objects are released. Takes ownership.
void ReplaceFontAndBrush(HFONT font, HBRUSH brush, int lineHeight);

// A bitmap of cx x cy for frames and backgrounds: a 32-bit top-down DIB section, so colours
// stay exact whatever the display's depth. Sizes below 1 make a 1 x 1 bitmap.
HBITMAP CreateFrameBitmap(int cx, int cy);
// BackBuffer anew at cx x cy; the old one is released. Its contents are undefined.
void ReplaceBackBuffer(int cx, int cy);
// BackgroundSnapshot anew at cx x cy (contents undefined); the old one is released.
void ReplaceBackgroundSnapshot(int cx, int cy);
// Releases and empties BackgroundSnapshot.
void ReleaseBackgroundSnapshot();

// The kept context with BackBuffer and LyricFont selected (whatever DisplayState holds now;
// null while no context can be made). Call with the drawing lock held, and hand the context
// back as it was: objects selected into it for a moment are selected out again. Whoever takes
// it may write the bitmap, so each call moves DrawingChanges.BufferWrites on.
HDC BackBufferContext();
// The kept context with BackgroundSnapshot selected; the same rules.
HDC SnapshotContext();

// The frames' kept line pictures: a DIB section of exactly cx x cy with LyricFont selected,
// made anew (contents undefined) when its size differs. Null members when it cannot be made.
// Call with the drawing lock held; the same rules as the contexts above.
struct LineCacheView {
    HDC Context;
    DWORD* Bits; // top-down rows of Width pixels; GdiFlush before reading what GDI drew
    int Width;
    int Height;
};
LineCacheView LineCache(int cx, int cy);

// Counters that move on, under the drawing lock, whenever what the frames keep may be stale:
// the frames compare them with the values they drew with. They only ever count up (wrapping).
struct DrawingChangeCounts {
    unsigned BufferWrites;  // BackBuffer or BackgroundSnapshot written, replaced or released
    unsigned ObjectChanges; // LyricFont or BackgroundBrush replaced or released
    unsigned LineCacheLoss; // the line cache made anew or released: its pictures are gone
};
extern DrawingChangeCounts DrawingChanges;

// Releases the font, brush, all bitmaps and contexts, and empties their handles.
void ReleaseDrawingObjects();

// See the rules at the top.
void EnterDrawingLock();
void LeaveDrawingLock();
