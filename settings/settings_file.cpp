#include "settings/settings_file.h"
#include "settings/settings.h"
#include "plugin/state.h"

namespace {
const char SettingsFileName[] = "plugin.ini";

enum KeyKind { NumberKey, ColourKey, TextKey };
enum KeyGroup { WindowGroup, GeneralGroup };

// How a value read from the file is brought into the range the rest of the plug-in relies on.
enum KeyBound {
    Unbounded,
    ZeroBecomesDefault, // only 0 is replaced (by ZeroValue); negative sizes stay as written
    OutsideRangeIsZero, // below Low or above High becomes 0
};

// Which part of NormalWindowRect a full save writes in place of the field while the lyric
// window is in full-screen view, so the file keeps the normal view's geometry.
enum NormalRectPart { NoRectPart, RectLeft, RectTop, RectWidth, RectHeight };

struct SettingsKey {
    const char* Name;
    KeyKind Kind;
    KeyGroup Group;
    int* Number;             // NumberKey
    COLORREF* Colour;        // ColourKey
    char* Text;              // TextKey: the field, TextSize bytes
    int TextSize;            // buffer size handed to GetPrivateProfileStringA
    const char* TextDefault; // a missing text key resets the field to this, not to its value
    KeyBound Bound;
    int Low, High, ZeroValue; // for Bound
    NormalRectPart FullScreenPart;
};

SettingsKey Number(const char* name, KeyGroup group, int* field) {
    return {name,    NumberKey, group, field, nullptr, nullptr,   0,
            nullptr, Unbounded, 0,     0,     0,       NoRectPart};
}

SettingsKey Colour(const char* name, COLORREF* field) {
    return {name, ColourKey, GeneralGroup, nullptr, field, nullptr, 0, nullptr, Unbounded, 0,
            0,    0,         NoRectPart};
}

SettingsKey Text(const char* name, char* field, int size, const char* fixedDefault) {
    return {name, TextKey, GeneralGroup, nullptr, nullptr, field, size, fixedDefault, Unbounded, 0,
            0,    0,       NoRectPart};
}

SettingsKey Ranged(const char* name, KeyGroup group, int* field, int low, int high) {
    SettingsKey key = Number(name, group, field);
    key.Bound = OutsideRangeIsZero;
    key.Low = low;
    key.High = high;
    return key;
}

SettingsKey RectField(const char* name, int* field, NormalRectPart part, int zeroValue) {
    SettingsKey key = Number(name, WindowGroup, field);
    key.FullScreenPart = part;
    if (zeroValue != 0) {
        key.Bound = ZeroBecomesDefault;
        key.ZeroValue = zeroValue;
    }
    return key;
}

// Every key of plugin.ini in the order of its lines; load and save both walk this table.
const SettingsKey SettingsKeys[] = {
    RectField("Screen_x", &Settings.Screen_x, RectLeft, 0),
    RectField("Screen_y", &Settings.Screen_y, RectTop, 0),
    RectField("Screen_w", &Settings.Screen_w, RectWidth, DefaultSettings.Screen_w),
    RectField("Screen_h", &Settings.Screen_h, RectHeight, DefaultSettings.Screen_h),
    Number("AlwaysOnTop", WindowGroup, &Settings.AlwaysOnTop),
    Number("Border", WindowGroup, &Settings.Border),
    Number("Transparent", WindowGroup, &Settings.Transparent),
    Ranged("ScrollMode", WindowGroup, &Settings.ScrollMode, 0, 1),
    // Language indexes the 17 rows of CharsetTable; a hand-edited value outside them would
    // select no row, so it reads as row 0 (Western) rather than being kept.
    Ranged("Language", GeneralGroup, &Settings.Language, 0, CharsetCount - 1),
    Text("FontName", Settings.FontName, sizeof Settings.FontName, DefaultSettings.FontName),
    Number("FontSize", GeneralGroup, &Settings.FontSize),
    Number("Bold", GeneralGroup, &Settings.Bold),
    Number("Italic", GeneralGroup, &Settings.Italic),
    Ranged("Alignment", GeneralGroup, &Settings.Alignment, 0, TextAlignCount - 1),
    Number("LineSpace", GeneralGroup, &Settings.LineSpace),
    Colour("Background", &Settings.Background),
    Colour("Active", &Settings.Active),
    Colour("Inactive", &Settings.Inactive),
    Number("WithinMP3", GeneralGroup, &Settings.WithinMP3),
    Number("SameDir", GeneralGroup, &Settings.SameDir),
    Text("LyricDir", Settings.LyricDir, sizeof Settings.LyricDir, DefaultSettings.LyricDir),
    Number("MP3LastPath", GeneralGroup, &Settings.MP3LastPath),
    Number("HideNoLyric", GeneralGroup, &Settings.HideNoLyric),
    Number("AutoMinimize", GeneralGroup, &Settings.AutoMinimize),
    Number("AutoFitToText", GeneralGroup, &Settings.AutoFitToText),
    Number("CenterH", GeneralGroup, &Settings.CenterH),
    Number("CenterV", GeneralGroup, &Settings.CenterV),
    // Stored like the other search switches so the lyrics-folder box is remembered; files
    // written before it existed load the current value (1 at first).
    Number("CustomPathEnabled", GeneralGroup, &Settings.CustomPathEnabled),
};

int BoundedValue(const SettingsKey& key, int value) {
    switch (key.Bound) {
    case ZeroBecomesDefault:
        return value == 0 ? key.ZeroValue : value;
    case OutsideRangeIsZero:
        return (value < key.Low || value > key.High) ? 0 : value;
    case Unbounded:
        break;
    }
    return value;
}

void LoadKey(const SettingsKey& key, const char* section, const char* path) {
    switch (key.Kind) {
    case NumberKey: {
        int value = static_cast<int>(GetPrivateProfileIntA(section, key.Name, *key.Number, path));
        *key.Number = BoundedValue(key, value);
        break;
    }
    case ColourKey:
        *key.Colour = static_cast<COLORREF>(
            GetPrivateProfileIntA(section, key.Name, static_cast<INT>(*key.Colour), path));
        break;
    case TextKey:
        // At most TextSize - 1 characters and always terminated: the field cannot overflow.
        GetPrivateProfileStringA(section, key.Name, key.TextDefault, key.Text,
                                 static_cast<DWORD>(key.TextSize), path);
        key.Text[key.TextSize - 1] = '\0';
        break;
    }
}

int SavedNumber(const SettingsKey& key) {
    if (DisplayState.FullScreen && key.FullScreenPart != NoRectPart) {
        switch (key.FullScreenPart) {
        case RectLeft:
            return NormalWindowRect.left;
        case RectTop:
            return NormalWindowRect.top;
        case RectWidth:
            return NormalWindowRect.right - NormalWindowRect.left;
        case RectHeight:
            return NormalWindowRect.bottom - NormalWindowRect.top;
        case NoRectPart:
            break;
        }
    }
    return *key.Number;
}

void SaveKey(const SettingsKey& key, const char* section, const char* path) {
    char number[16]; // "%d" of any 32-bit value needs at most 12 bytes
    switch (key.Kind) {
    case NumberKey:
        wsprintfA(number, "%d", SavedNumber(key));
        WritePrivateProfileStringA(section, key.Name, number, path);
        break;
    case ColourKey:
        wsprintfA(number, "%d", static_cast<int>(*key.Colour));
        WritePrivateProfileStringA(section, key.Name, number, path);
        break;
    case TextKey:
        WritePrivateProfileStringA(section, key.Name, key.Text, path);
        break;
    }
}

bool ModuleSettingsPath(const PluginModule* module, char* path) {
    char modulePath[PathBufferSize];
    DWORD length = GetModuleFileNameA(module->ModuleInstance, modulePath, sizeof modulePath);
    modulePath[sizeof modulePath - 1] = '\0';
    if (length >= sizeof modulePath) {
        path[0] = '\0';
        return false; // cut short: its folder is not the module's folder
    }
    if (length == 0) {
        modulePath[0] = '\0';
    }
    return SettingsFilePathFromModulePath(modulePath, path);
}
} // namespace

bool SettingsFilePathFromModulePath(const char* modulePath, char* path) {
    int cut = lstrlenA(modulePath);
    while (cut > 0 && modulePath[cut - 1] != '\\') {
        --cut;
    }
    // A folder so deep that its plugin.ini name would not fit is refused rather than cut:
    // a shortened name would read or write some other file.
    if (cut + static_cast<int>(sizeof SettingsFileName) > PathBufferSize) {
        path[0] = '\0';
        return false;
    }
    lstrcpynA(path, modulePath, cut + 1);
    lstrcpynA(path + cut, SettingsFileName, sizeof SettingsFileName);
    return true;
}

void SettingsFilePath(const PluginModule* module, char* path) {
    ModuleSettingsPath(module, path);
}

void LoadSettingsFromFile(const char* path, const char* section, bool includeWindowGroup) {
    for (const SettingsKey& key : SettingsKeys) {
        if (key.Group == WindowGroup && !includeWindowGroup) {
            continue;
        }
        LoadKey(key, section, path);
    }
}

void SaveSettingsToFile(const char* path, const char* section, bool includeWindowGroup) {
    for (const SettingsKey& key : SettingsKeys) {
        if (key.Group == WindowGroup && !includeWindowGroup) {
            continue;
        }
        SaveKey(key, section, path);
    }
}

void LoadSettings(const PluginModule* module, bool includeWindowGroup) {
    char path[PathBufferSize];
    if (ModuleSettingsPath(module, path)) {
        LoadSettingsFromFile(path, module->Description, includeWindowGroup);
    }
}

void SaveSettings(const PluginModule* module, bool includeWindowGroup) {
    char path[PathBufferSize];
    if (ModuleSettingsPath(module, path)) {
        SaveSettingsToFile(path, module->Description, includeWindowGroup);
    }
}
