// The lyric service's JSON answers into LrclibRecord records, with nlohmann-json at this one
// boundary: every read is checked for its type first, and whatever the library throws is caught
// here, so no exception leaves this file.
#include "lyrictool/lrclib_json.h"

#include <nlohmann/json.hpp>

namespace {
using Json = nlohmann::json;

// The service's answers nest two levels deep; a body that nests far deeper is not one of them,
// and refusing it before parsing keeps the parser's and the destructor's work bounded.
const int MaxNesting = 32;

bool NestsTooDeep(const std::string& body) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < body.size(); ++i) {
        char c = body[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > MaxNesting) {
                return true;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

bool LooksLikeHtml(const std::string& body) {
    size_t i = body.find_first_not_of(" \t\r\n");
    return i != std::string::npos && body[i] == '<';
}

std::string TextField(const Json& object, const char* key, bool* present) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_string()) {
        if (present) {
            *present = false;
        }
        return std::string();
    }
    if (present) {
        *present = true;
    }
    return it->get<std::string>();
}

void ReadRecord(const Json& object, LrclibRecord* record) {
    record->Id = 0;
    auto id = object.find("id");
    if (id != object.end() && id->is_number_integer()) {
        record->Id = id->get<long long>();
    }
    record->TrackName = TextField(object, "trackName", nullptr);
    record->ArtistName = TextField(object, "artistName", nullptr);
    record->AlbumName = TextField(object, "albumName", nullptr);
    record->Duration = -1;
    auto duration = object.find("duration");
    if (duration != object.end() && duration->is_number()) {
        double seconds = duration->get<double>();
        // NaN cannot come out of JSON; huge or negative lengths mean nothing either.
        if (seconds >= 0 && seconds < 1e7) {
            record->Duration = seconds;
        }
    }
    auto instrumental = object.find("instrumental");
    record->Instrumental =
        instrumental != object.end() && instrumental->is_boolean() && instrumental->get<bool>();
    record->SyncedLyrics = TextField(object, "syncedLyrics", &record->HasSynced);
    record->PlainLyrics = TextField(object, "plainLyrics", &record->HasPlain);
}

bool IsErrorObject(const Json& object) {
    auto name = object.find("name");
    auto status = object.find("statusCode");
    return (name != object.end() && name->is_string() &&
            object.find("trackName") == object.end()) ||
           (status != object.end() && status->is_number());
}

void Unreadable(LrclibBody* out, const char* why) {
    out->Kind = BodyUnreadable;
    out->Records.clear();
    out->Reason = why;
}

void ReadParsed(const Json& value, LrclibBody* out) {
    if (value.is_object()) {
        if (IsErrorObject(value)) {
            out->Kind = BodyError;
            out->ErrorName = TextField(value, "name", nullptr);
            out->ErrorMessage = TextField(value, "message", nullptr);
            return;
        }
        out->Kind = BodyRecord;
        out->Records.resize(1);
        ReadRecord(value, &out->Records[0]);
        return;
    }
    if (value.is_array()) {
        out->Kind = BodyList;
        for (const Json& item : value) {
            // An entry of another shape is passed over: the rest of the list still counts.
            if (item.is_object()) {
                out->Records.emplace_back();
                ReadRecord(item, &out->Records.back());
            }
        }
        return;
    }
    Unreadable(out, "the answer is JSON but not a track or a list of tracks");
}
} // namespace

void ReadLrclibBody(const std::string& body, LrclibBody* out) {
    *out = LrclibBody();
    out->Kind = BodyUnreadable;
    if (body.empty()) {
        return Unreadable(out, "the answer is empty");
    }
    if (LooksLikeHtml(body)) {
        return Unreadable(out, "the answer is an HTML page, not JSON");
    }
    if (NestsTooDeep(body)) {
        return Unreadable(out, "the answer is not JSON the service sends (nested too deeply)");
    }
    try {
        ReadParsed(Json::parse(body), out);
    } catch (const Json::parse_error& e) {
        // A document that is only cut short fails at its very end; tell the two apart for the
        // report, since a cut answer points at the network, not at the service.
        Unreadable(out, e.byte >= body.size() ? "the answer ends before its JSON does"
                                              : "the answer is not JSON");
    } catch (const std::exception&) {
        Unreadable(out, "the answer is not JSON the service sends");
    }
}
