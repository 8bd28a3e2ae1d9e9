// The song's tags through TagLib. TagLib is classes and may throw (std::bad_alloc on a tag that
// claims gigabytes), so it is used here only, inside one catch, and what it finds leaves as a
// SongFacts record. The one structure TagLib hands over unparsed, the binary
// WM/Lyrics_Synchronised attribute of ASF files, is taken apart here with every length checked
// against the bytes that are really there.
#include "lyrictool/tag_reader.h"

#include <windows.h>

#include <cstdio>
#include <exception>
#include <vector>

#include <aifffile.h>
#include <apefile.h>
#include <apetag.h>
#include <asffile.h>
#include <asftag.h>
#include <fileref.h>
#include <flacfile.h>
#include <id3v2header.h>
#include <id3v2tag.h>
#include <mp4file.h>
#include <mp4tag.h>
#include <mpcfile.h>
#include <mpegfile.h>
#include <mpegproperties.h>
#include <synchronizedlyricsframe.h>
#include <tfilestream.h>
#include <trueaudiofile.h>
#include <unsynchronizedlyricsframe.h>
#include <wavfile.h>
#include <wavpackfile.h>
#include <xiphcomment.h>

#include "lyrictool/lrc.h"
#include "lyrictool/unicode.h"

namespace {

// No lyric comes near this; a tag that holds more is not taken as one.
const size_t MaxLyricBytes = 1 << 20;
// Timed entries taken from one synchronised lyric (one per syllable in word-by-word lyrics).
const size_t MaxTimedEntries = 65536;

struct TimedText {
    long long Time; // milliseconds
    std::string Text;
};

// What the tags offer, gathered in the order of preference: the first synced lyric wins, and the
// first plain one is kept beside it.
struct Gathered {
    SongFacts* Facts;
    std::vector<std::string> Notes;
};

// How an MPEG stream counts time, for stamps given in frames. SamplesPerFrame is 0 when the
// stream is not MPEG audio, so such stamps cannot be placed.
struct FrameClock {
    long long SamplesPerFrame;
    long long SampleRate;
};

std::string Utf8(const TagLib::String& text) {
    return text.to8Bit(true);
}

void Note(Gathered* gathered, const std::string& note) {
    gathered->Notes.push_back(note);
}

bool IsBlank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// True when some line of the text starts with an LRC time tag: the form lyric sites and taggers
// store synced lyrics in when the tag itself has no timed kind.
bool HoldsLrc(const std::string& text) {
    LyricLines lines;
    ReadLyricLines(text, &lines);
    LrcLine line;
    for (size_t k = 0; k < lines.LineBegin.size(); ++k) {
        ReadLrcLine(lines, k, &line);
        if (!line.Tags.empty()) {
            return true;
        }
    }
    return false;
}

void OfferSynced(Gathered* gathered, const std::string& lrc, const std::string& from) {
    SongFacts* facts = gathered->Facts;
    if (facts->SyncedLrc.empty()) {
        facts->SyncedLrc = lrc;
        facts->SyncedFrom = from;
    }
}

// A lyric stored as text: synced when it is LRC, plain otherwise.
void OfferText(Gathered* gathered, const std::string& text, const std::string& from) {
    if (IsBlank(text)) {
        return;
    }
    if (text.size() > MaxLyricBytes) {
        Note(gathered, from + " is too long to be a lyric");
        return;
    }
    if (HoldsLrc(text)) {
        OfferSynced(gathered, text, from);
        return;
    }
    SongFacts* facts = gathered->Facts;
    if (facts->PlainLyrics.empty()) {
        facts->PlainLyrics = text;
        facts->PlainFrom = from;
    }
}

void AppendTimeTag(long long ms, std::string* out) {
    long long centiseconds = (ms + 5) / 10;
    char tag[32];
    std::snprintf(tag, sizeof tag, "[%02lld:%02lld.%02lld]", centiseconds / 6000,
                  centiseconds / 100 % 60, centiseconds % 100);
    *out += tag;
}

bool IsLineBreak(char c) {
    return c == '\r' || c == '\n';
}

// Timed entries into LRC lines. In a synchronised lyric each entry's text stands before its time
// stamp, and the stamp says when that text begins. Lyrics timed word by word mark their lines
// with a line break at the start (or end) of an entry; when any entry has one, entries without
// it continue the line they follow. Without any break, each entry is a line of its own.
std::string TimedTextToLrc(const std::vector<TimedText>& entries) {
    bool wordByWord = false;
    for (const TimedText& entry : entries) {
        const std::string& t = entry.Text;
        if (!t.empty() && (IsLineBreak(t.front()) || IsLineBreak(t.back()))) {
            wordByWord = true;
            break;
        }
    }
    std::string lrc;
    bool lineOpen = false;
    for (const TimedText& entry : entries) {
        const std::string& t = entry.Text;
        size_t begin = 0;
        size_t end = t.size();
        bool startsLine = begin < end && IsLineBreak(t[begin]);
        while (begin < end && IsLineBreak(t[begin])) {
            ++begin;
        }
        bool endsLine = begin < end && IsLineBreak(t[end - 1]);
        while (end > begin && IsLineBreak(t[end - 1])) {
            --end;
        }
        std::string piece = t.substr(begin, end - begin);
        // A break inside one entry would split its line without a time of its own.
        for (char& c : piece) {
            if (IsLineBreak(c)) {
                c = ' ';
            }
        }
        if (!wordByWord || !lineOpen || startsLine) {
            if (lineOpen) {
                lrc += "\n";
            }
            AppendTimeTag(entry.Time, &lrc);
            lineOpen = true;
        }
        lrc += piece;
        if (wordByWord && endsLine) {
            lrc += "\n";
            lineOpen = false;
        }
    }
    if (lineOpen) {
        lrc += "\n";
    }
    return lrc;
}

// Timed entries into LRC, refused with a note when they hold no words (the shape TagLib gives a
// frame whose texts lost their terminators: empty texts at times made of the words' bytes) or
// more than a lyric holds.
bool TimedLyric(Gathered* gathered, const std::vector<TimedText>& entries, const std::string& from,
                std::string* lrc) {
    bool words = false;
    for (const TimedText& entry : entries) {
        words = words || !IsBlank(entry.Text);
    }
    if (!words) {
        Note(gathered, from + " holds no timed text");
        return false;
    }
    *lrc = TimedTextToLrc(entries);
    if (lrc->size() > MaxLyricBytes) {
        Note(gathered, from + " is too long to be a lyric");
        return false;
    }
    return true;
}

bool IsLyricContent(TagLib::ID3v2::SynchronizedLyricsFrame::Type type) {
    return type == TagLib::ID3v2::SynchronizedLyricsFrame::Lyrics ||
           type == TagLib::ID3v2::SynchronizedLyricsFrame::Other ||
           type == TagLib::ID3v2::SynchronizedLyricsFrame::TextTranscription;
}

// One SYLT frame into LRC; false, with a note, when its stamps cannot be placed in time.
bool SyltToLrc(Gathered* gathered, const TagLib::ID3v2::SynchronizedLyricsFrame& frame,
               const FrameClock& clock, const std::string& from, std::string* lrc) {
    typedef TagLib::ID3v2::SynchronizedLyricsFrame Sylt;
    const Sylt::SynchedTextList& list = frame.synchedText();
    bool frames = frame.timestampFormat() == Sylt::AbsoluteMpegFrames;
    if (!frames && frame.timestampFormat() != Sylt::AbsoluteMilliseconds) {
        Note(gathered, from + " has time stamps of an unknown unit");
        return false;
    }
    if (frames && (clock.SamplesPerFrame == 0 || clock.SampleRate <= 0)) {
        Note(gathered, from + " counts time in MPEG frames, but the audio is not MPEG");
        return false;
    }
    if (static_cast<size_t>(list.size()) > MaxTimedEntries) {
        Note(gathered, from + " holds too many timed entries");
        return false;
    }
    std::vector<TimedText> entries;
    entries.reserve(list.size());
    for (Sylt::SynchedTextList::ConstIterator it = list.begin(); it != list.end(); ++it) {
        long long time = it->time;
        if (frames) {
            time = time * clock.SamplesPerFrame * 1000 / clock.SampleRate;
        }
        entries.push_back(TimedText{time, Utf8(it->text)});
    }
    return TimedLyric(gathered, entries, from, lrc);
}

void ReadId3v2(Gathered* gathered, TagLib::ID3v2::Tag* tag, const FrameClock& clock) {
    if (tag == nullptr) {
        return;
    }
    // TagLib reads version 2.2's three-letter frames under their later names.
    bool v22 = tag->header() != nullptr && tag->header()->majorVersion() == 2;
    const std::string syltName = v22 ? "ID3v2.2 SLT" : "ID3v2 SYLT";
    const std::string usltName = v22 ? "ID3v2.2 ULT" : "ID3v2 USLT";

    // Frames of lyrics proper first, then other kinds of timed text that may hold them.
    const TagLib::ID3v2::FrameList& sylts = tag->frameList("SYLT");
    for (int pass = 0; pass < 2; ++pass) {
        for (TagLib::ID3v2::FrameList::ConstIterator it = sylts.begin(); it != sylts.end(); ++it) {
            const TagLib::ID3v2::SynchronizedLyricsFrame* frame =
                dynamic_cast<const TagLib::ID3v2::SynchronizedLyricsFrame*>(*it);
            if (frame == nullptr || !IsLyricContent(frame->type())) {
                continue;
            }
            bool lyrics = frame->type() == TagLib::ID3v2::SynchronizedLyricsFrame::Lyrics;
            if (lyrics != (pass == 0)) {
                continue;
            }
            std::string lrc;
            if (SyltToLrc(gathered, *frame, clock, syltName, &lrc)) {
                OfferSynced(gathered, lrc, syltName);
            }
        }
    }

    const TagLib::ID3v2::FrameList& uslts = tag->frameList("USLT");
    for (TagLib::ID3v2::FrameList::ConstIterator it = uslts.begin(); it != uslts.end(); ++it) {
        const TagLib::ID3v2::UnsynchronizedLyricsFrame* frame =
            dynamic_cast<const TagLib::ID3v2::UnsynchronizedLyricsFrame*>(*it);
        if (frame != nullptr) {
            OfferText(gathered, Utf8(frame->text()), usltName);
        }
    }
}

void ReadApe(Gathered* gathered, TagLib::APE::Tag* tag) {
    if (tag == nullptr) {
        return;
    }
    // TagLib keeps APE keys in upper case, whatever case the file wrote.
    const TagLib::APE::ItemListMap& items = tag->itemListMap();
    TagLib::APE::ItemListMap::ConstIterator it = items.find("LYRICS");
    if (it != items.end() && it->second.type() == TagLib::APE::Item::Text) {
        const TagLib::StringList values = it->second.values();
        for (TagLib::StringList::ConstIterator v = values.begin(); v != values.end(); ++v) {
            OfferText(gathered, Utf8(*v), "APE Lyrics");
        }
    }
}

void ReadXiph(Gathered* gathered, TagLib::Ogg::XiphComment* tag) {
    if (tag == nullptr) {
        return;
    }
    // Field names are upper case in TagLib's map. SYNCEDLYRICS first: it is meant to be LRC.
    static const char* const keys[] = {"SYNCEDLYRICS", "LYRICS", "UNSYNCEDLYRICS"};
    const TagLib::Ogg::FieldListMap& fields = tag->fieldListMap();
    for (const char* key : keys) {
        TagLib::Ogg::FieldListMap::ConstIterator it = fields.find(key);
        if (it == fields.end()) {
            continue;
        }
        for (TagLib::StringList::ConstIterator v = it->second.begin(); v != it->second.end(); ++v) {
            OfferText(gathered, Utf8(*v), std::string("Vorbis ") + key);
        }
    }
}

void ReadMp4(Gathered* gathered, TagLib::MP4::Tag* tag) {
    // The atom's name begins with the byte 0xA9, which TagLib's keys hold as Latin-1.
    const TagLib::String key("\251lyr", TagLib::String::Latin1);
    if (tag == nullptr || !tag->contains(key)) {
        return;
    }
    const TagLib::StringList values = tag->item(key).toStringList();
    for (TagLib::StringList::ConstIterator v = values.begin(); v != values.end(); ++v) {
        OfferText(gathered, Utf8(*v), "MP4 \xC2\xA9lyr");
    }
}

unsigned ReadLe32(const unsigned char* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<unsigned>(p[3]) << 24;
}

// The offset of the zero unit that ends the UTF-16LE string at `pos`, or `end` when none does.
size_t FindUtf16End(const unsigned char* bytes, size_t pos, size_t end) {
    for (; pos + 1 < end; pos += 2) {
        if (bytes[pos] == 0 && bytes[pos + 1] == 0) {
            return pos;
        }
    }
    return end;
}

std::string Utf16LeToUtf8(const unsigned char* bytes, size_t count) {
    TagLib::ByteVector units(reinterpret_cast<const char*>(bytes), static_cast<unsigned>(count));
    return Utf8(TagLib::String(units, TagLib::String::UTF16LE));
}

// WM/Lyrics_Synchronised as files store it: a byte for the stamps' unit (1 MPEG frames, 2 ms), a
// byte for the content type, the lyric data's length as a 32-bit little-endian number, the
// description as a zero-ended UTF-16LE string, then the data: entries of zero-ended UTF-16LE text
// each followed by its 32-bit stamp. False, with `why`, when the bytes do not hold that.
bool ParseAsfSyncedLyrics(const TagLib::ByteVector& value, std::vector<TimedText>* entries,
                          std::string* why) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(value.data());
    const size_t size = value.size();
    if (size < 6) {
        *why = "is too short";
        return false;
    }
    const unsigned format = bytes[0];
    const size_t length = ReadLe32(bytes + 2);
    if (format != 2) {
        *why = format == 1 ? "counts time in MPEG frames, but the audio is not MPEG"
                           : "has time stamps of an unknown unit";
        return false;
    }
    size_t descriptionEnd = FindUtf16End(bytes, 6, size);
    if (descriptionEnd == size) {
        *why = "is damaged: its description has no end";
        return false;
    }
    size_t pos = descriptionEnd + 2;
    if (length > size - pos) {
        *why = "is damaged: its lyric data runs past its end";
        return false;
    }
    const size_t end = pos + length;
    while (pos < end) {
        size_t textEnd = FindUtf16End(bytes, pos, end);
        if (textEnd == end) {
            *why = "is damaged: a text has no end";
            return false;
        }
        size_t stamp = textEnd + 2; // at most `end`: the terminator lies inside the data
        if (end - stamp < 4) {
            *why = "is damaged: a text has no time stamp";
            return false;
        }
        if (entries->size() >= MaxTimedEntries) {
            *why = "holds too many timed entries";
            return false;
        }
        entries->push_back(
            TimedText{ReadLe32(bytes + stamp), Utf16LeToUtf8(bytes + pos, textEnd - pos)});
        pos = stamp + 4;
    }
    return true;
}

void ReadAsf(Gathered* gathered, TagLib::ASF::Tag* tag) {
    if (tag == nullptr) {
        return;
    }
    const TagLib::ASF::AttributeListMap& attributes = tag->attributeListMap();
    TagLib::ASF::AttributeListMap::ConstIterator synced = attributes.find("WM/Lyrics_Synchronised");
    if (synced != attributes.end()) {
        const std::string from = "ASF WM/Lyrics_Synchronised";
        for (TagLib::ASF::AttributeList::ConstIterator a = synced->second.begin();
             a != synced->second.end(); ++a) {
            if (a->type() != TagLib::ASF::Attribute::BytesType) {
                Note(gathered, from + " is not binary data");
                continue;
            }
            std::vector<TimedText> entries;
            std::string why;
            if (!ParseAsfSyncedLyrics(a->toByteVector(), &entries, &why)) {
                Note(gathered, from + " " + why);
                continue;
            }
            std::string lrc;
            if (TimedLyric(gathered, entries, from, &lrc)) {
                OfferSynced(gathered, lrc, from);
            }
        }
    }
    TagLib::ASF::AttributeListMap::ConstIterator plain = attributes.find("WM/Lyrics");
    if (plain != attributes.end()) {
        for (TagLib::ASF::AttributeList::ConstIterator a = plain->second.begin();
             a != plain->second.end(); ++a) {
            if (a->type() == TagLib::ASF::Attribute::UnicodeType) {
                OfferText(gathered, Utf8(a->toString()), "ASF WM/Lyrics");
            }
        }
    }
}

FrameClock MpegClock(const TagLib::MPEG::Properties* properties) {
    FrameClock clock = {0, 0};
    if (properties == nullptr) {
        return clock;
    }
    clock.SampleRate = properties->sampleRate();
    switch (properties->layer()) {
    case 1:
        clock.SamplesPerFrame = 384;
        break;
    case 2:
        clock.SamplesPerFrame = 1152;
        break;
    case 3:
        // MPEG-2 and 2.5 halve layer III's granules per frame.
        clock.SamplesPerFrame =
            properties->version() == TagLib::MPEG::Header::Version1 ? 1152 : 576;
        break;
    default:
        break;
    }
    return clock;
}

// Every lyric tag the file's format carries, in the order of preference: ID3v2, APE, Vorbis
// comments, MP4, ASF.
void ReadLyricTags(Gathered* gathered, TagLib::File* file) {
    const FrameClock noClock = {0, 0};
    if (TagLib::MPEG::File* mpeg = dynamic_cast<TagLib::MPEG::File*>(file)) {
        ReadId3v2(gathered, mpeg->ID3v2Tag(false), MpegClock(mpeg->audioProperties()));
        ReadApe(gathered, mpeg->APETag(false));
    } else if (TagLib::FLAC::File* flac = dynamic_cast<TagLib::FLAC::File*>(file)) {
        ReadId3v2(gathered, flac->ID3v2Tag(false), noClock);
        ReadXiph(gathered, flac->xiphComment(false));
    } else if (TagLib::RIFF::WAV::File* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(file)) {
        ReadId3v2(gathered, wav->hasID3v2Tag() ? wav->ID3v2Tag() : nullptr, noClock);
    } else if (TagLib::RIFF::AIFF::File* aiff = dynamic_cast<TagLib::RIFF::AIFF::File*>(file)) {
        ReadId3v2(gathered, aiff->hasID3v2Tag() ? aiff->tag() : nullptr, noClock);
    } else if (TagLib::TrueAudio::File* tta = dynamic_cast<TagLib::TrueAudio::File*>(file)) {
        ReadId3v2(gathered, tta->ID3v2Tag(false), noClock);
    } else if (TagLib::APE::File* ape = dynamic_cast<TagLib::APE::File*>(file)) {
        ReadApe(gathered, ape->APETag(false));
    } else if (TagLib::WavPack::File* wavpack = dynamic_cast<TagLib::WavPack::File*>(file)) {
        ReadApe(gathered, wavpack->APETag(false));
    } else if (TagLib::MPC::File* mpc = dynamic_cast<TagLib::MPC::File*>(file)) {
        ReadApe(gathered, mpc->APETag(false));
    } else if (TagLib::MP4::File* mp4 = dynamic_cast<TagLib::MP4::File*>(file)) {
        ReadMp4(gathered, mp4->tag());
    } else if (TagLib::ASF::File* asf = dynamic_cast<TagLib::ASF::File*>(file)) {
        ReadAsf(gathered, asf->tag());
    } else {
        // Ogg Vorbis, Opus, Speex and Ogg FLAC keep their comments as the file's own tag.
        ReadXiph(gathered, dynamic_cast<TagLib::Ogg::XiphComment*>(file->tag()));
    }
}

// Why a song that exists cannot be opened, in the system's words where it has some.
std::string OpenFailure(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return "the file does not exist";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return "the file is in use by another program";
    case ERROR_ACCESS_DENIED:
        return "access to the file is denied";
    default:
        return "the file cannot be opened (system error " + std::to_string(error) + ")";
    }
}

void ReadOpenedSong(TagLib::IOStream* stream, SongFacts* facts) {
    TagLib::FileRef ref(stream, true, TagLib::AudioProperties::Average);
    if (ref.isNull()) {
        facts->Reason = "no audio in a known format can be read in it (damaged, or not a song)";
        return;
    }
    // TagLib takes any file named .mp3 for MPEG audio; without a single frame it is none.
    if (TagLib::MPEG::File* mpeg = dynamic_cast<TagLib::MPEG::File*>(ref.file())) {
        if (mpeg->audioProperties() == nullptr || mpeg->audioProperties()->sampleRate() <= 0) {
            facts->Reason = "no MPEG audio can be read in it (damaged, or not a song)";
            return;
        }
    }
    facts->Readable = true;
    if (TagLib::Tag* tag = ref.tag()) {
        facts->Title = Utf8(tag->title());
        facts->Artist = Utf8(tag->artist());
        facts->Album = Utf8(tag->album());
    }
    if (TagLib::AudioProperties* audio = ref.audioProperties()) {
        int ms = audio->lengthInMilliseconds();
        facts->LengthSeconds = ms > 0 ? (ms + 500) / 1000 : 0;
    }
    Gathered gathered;
    gathered.Facts = facts;
    ReadLyricTags(&gathered, ref.file());
    // What went wrong with other tags matters only when no synced lyric came of any.
    if (!facts->SyncedLrc.empty()) {
        return;
    }
    for (const std::string& note : gathered.Notes) {
        if (!facts->Reason.empty()) {
            facts->Reason += "; ";
        }
        facts->Reason += note;
    }
}

} // namespace

bool ReadSongFacts(const std::string& path, SongFacts* facts) {
    *facts = SongFacts();
    facts->Readable = false;
    facts->LengthSeconds = 0;
    const std::wstring wide = Widen(path);
    DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        facts->Reason = OpenFailure(GetLastError());
        return false;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        facts->Reason = "it is a folder, not a song";
        return false;
    }
    try {
        // Read-only: reading the tags never asks for the right to change the song.
        TagLib::FileStream stream(TagLib::FileName(wide.c_str()), true);
        if (!stream.isOpen()) {
            facts->Reason = OpenFailure(GetLastError());
            return false;
        }
        ReadOpenedSong(&stream, facts);
    } catch (const std::exception& e) {
        *facts = SongFacts();
        facts->Readable = false;
        facts->LengthSeconds = 0;
        facts->Reason = std::string("its tags cannot be read: ") + e.what();
    } catch (...) {
        *facts = SongFacts();
        facts->Readable = false;
        facts->LengthSeconds = 0;
        facts->Reason = "its tags cannot be read";
    }
    return facts->Readable;
}
