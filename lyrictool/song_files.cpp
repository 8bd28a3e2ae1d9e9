#include "lyrictool/song_files.h"
#include <windows.h>
#include <algorithm>
#include <set>
#include "lyrictool/files.h"
#include "lyrictool/unicode.h"

namespace {
// The player's own formats and those its common input plug-ins add; the tag reader reads them
// all, and a song without tags is still worth asking the service about by its file name.
const char* const SongExtensions[] = {
    ".mp3", ".mp2", ".mp1", ".aac", ".m4a", ".m4b",  ".mp4", ".flac", ".ogg", ".oga", ".opus",
    ".spx", ".wma", ".asf", ".wav", ".aif", ".aiff", ".ape", ".wv",   ".mpc", ".tta",
};

void KeepSong(const std::string& path, void* context) {
    if (IsSongFile(path)) {
        static_cast<std::vector<std::string>*>(context)->push_back(path);
    }
}

bool PathBefore(const std::string& a, const std::string& b) {
    return CompareNames(a, b) < 0;
}
} // namespace

bool IsSongFile(const std::string& path) {
    std::string extension = Extension(path);
    for (const char* known : SongExtensions) {
        if (extension == known) {
            return true;
        }
    }
    return false;
}

namespace {
// A song reached by two of the names given (a folder and one of its subfolders, a song and its
// folder, one name typed twice) is got once, under the name that reached it first. One name
// alone lists each song once already, so only several names pay for asking each song's
// identity.
void KeepOnce(const std::vector<std::string>& found, bool several, std::set<FileId>* seen,
              std::vector<std::string>* songs) {
    for (const std::string& song : found) {
        FileId id;
        if (!several || !FileIdOf(song, &id) || seen->insert(id).second) {
            songs->push_back(song);
        }
    }
}
} // namespace

void CollectSongs(const std::vector<std::string>& named, std::vector<std::string>* songs,
                  std::vector<std::pair<std::string, std::string>>* problems) {
    bool several = named.size() > 1;
    std::set<FileId> seen;
    for (std::string name : named) {
        // "D:\Music\" typed in a command prompt arrives as D:\Music" (the backslash escapes the
        // closing quote); a quote is no part of any file name.
        if (!name.empty() && name.back() == '"') {
            name.pop_back();
        }
        if (IsFolder(name)) {
            std::string folder = name;
            if (folder.back() != '\\' && folder.back() != '/') {
                folder += "\\";
            }
            std::vector<std::string> found;
            FindFilesUnder(folder, KeepSong, &found);
            std::sort(found.begin(), found.end(), PathBefore);
            KeepOnce(found, several, &seen, songs);
        } else if (!FileExists(name)) {
            problems->push_back({name, "cannot find it"});
        } else if (IsSongFile(name)) {
            KeepOnce({name}, several, &seen, songs);
        } else {
            problems->push_back({name, "not a song of a format the player plays"});
        }
    }
}

bool MakeFoldersFor(const std::string& path, std::string* why) {
    std::wstring wide = Widen(path);
    // Below a drive ("C:\") or a share ("\\server\share\") only.
    size_t start = 0;
    if (wide.size() > 2 && wide[0] == L'\\' && wide[1] == L'\\') {
        size_t server = wide.find(L'\\', 2);
        start = server == std::wstring::npos ? wide.size() : wide.find(L'\\', server + 1);
    } else if (wide.size() > 2 && wide[1] == L':') {
        start = 2;
    }
    if (start == std::wstring::npos) {
        return true;
    }
    // The file's own folder is nearly always there already: asked first, it spares asking for
    // every folder above it.
    size_t own = wide.find_last_of(L'\\');
    if (own != std::wstring::npos && own > start &&
        GetFileAttributesW(wide.substr(0, own).c_str()) != INVALID_FILE_ATTRIBUTES) {
        return true;
    }
    for (size_t at = wide.find(L'\\', start + 1); at != std::wstring::npos;
         at = wide.find(L'\\', at + 1)) {
        std::wstring folder = wide.substr(0, at);
        if (GetFileAttributesW(folder.c_str()) != INVALID_FILE_ATTRIBUTES) {
            continue;
        }
        if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
            *why = "cannot make the folder " + Utf8Of(folder) + ": " + LastErrorText();
            return false;
        }
    }
    return true;
}
