// The records the host reads by their layout, and the module's entry points.
#pragma once
#include <windows.h>

struct PluginModule {
    const char* Description;  // window title, plugin.ini section, tray tip
    HWND HostWindow;          // filled in by the host
    HINSTANCE ModuleInstance; // filled in by the host
    int SampleRate;
    int ChannelCount;
    int Latency;
    int Delay;
    int SpectrumChannelCount;
    int WaveformChannelCount;
    unsigned char SpectrumSamples[2][576];
    unsigned char WaveformSamples[2][576];
    void (*ConfigureModule)(PluginModule* module);
    int (*InitialiseModule)(PluginModule* module);
    int (*RenderTick)(PluginModule* module);
    void (*QuitModule)(PluginModule* module);
    void* UserData;
};

struct PluginHeader {
    int Version; // 0x101
    const char* Description;
    PluginModule* (*ModuleByIndex)(int index);
};

static_assert(sizeof(void*) != 4 || sizeof(PluginHeader) == 12, "header layout");
static_assert(sizeof(void*) != 4 || sizeof(PluginModule) == 2360, "module layout");

extern "C" __declspec(dllexport) PluginHeader* winampVisGetHeader();

// The entry points, callable directly by code linked with the plug-in (tests).
void ConfigureModule(PluginModule* module);
int InitialiseModule(PluginModule* module);
int RenderTick(PluginModule* module);
void QuitModule(PluginModule* module);
PluginModule* ModuleByIndex(int index);
