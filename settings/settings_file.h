// plugin.ini: where the settings are kept, and the two forms of loading and saving them.
#pragma once
#include <windows.h>
#include "plugin/module.h"

// The module file's folder (with its backslash) followed by "plugin.ini"; `path` holds 260.
// Of the module only ModuleInstance and Description are used.
void SettingsFilePath(const PluginModule* module, char* path);
// The window group (keys 1 to 8) is read or written only with includeWindowGroup.
void LoadSettings(const PluginModule* module, bool includeWindowGroup);
void SaveSettings(const PluginModule* module, bool includeWindowGroup);

// The settings path for a module file's full path; false (and `path` empty) when the folder
// is so deep that its plugin.ini name would not fit in 260 bytes. `path` holds 260.
bool SettingsFilePathFromModulePath(const char* modulePath, char* path);
// The same walks over the keys with the file and section given directly.
void LoadSettingsFromFile(const char* path, const char* section, bool includeWindowGroup);
void SaveSettingsToFile(const char* path, const char* section, bool includeWindowGroup);
