#include "plugin/module.h"
#include <cstddef>

// The host reads both records by their layout in its 32-bit process, so every field must sit
// exactly where it expects it.
static_assert(offsetof(PluginHeader, Version) == 0, "Version");
static_assert(offsetof(PluginHeader, Description) == 4, "header Description");
static_assert(offsetof(PluginHeader, ModuleByIndex) == 8, "ModuleByIndex");
static_assert(sizeof(PluginHeader) == 12, "PluginHeader size");
static_assert(offsetof(PluginModule, Description) == 0, "Description");
static_assert(offsetof(PluginModule, HostWindow) == 4, "HostWindow");
static_assert(offsetof(PluginModule, ModuleInstance) == 8, "ModuleInstance");
static_assert(offsetof(PluginModule, SampleRate) == 12, "SampleRate");
static_assert(offsetof(PluginModule, ChannelCount) == 16, "ChannelCount");
static_assert(offsetof(PluginModule, Latency) == 20, "Latency");
static_assert(offsetof(PluginModule, Delay) == 24, "Delay");
static_assert(offsetof(PluginModule, SpectrumChannelCount) == 28, "SpectrumChannelCount");
static_assert(offsetof(PluginModule, WaveformChannelCount) == 32, "WaveformChannelCount");
static_assert(offsetof(PluginModule, SpectrumSamples) == 36, "SpectrumSamples");
static_assert(offsetof(PluginModule, WaveformSamples) == 1188, "WaveformSamples");
static_assert(offsetof(PluginModule, ConfigureModule) == 2340, "ConfigureModule");
static_assert(offsetof(PluginModule, InitialiseModule) == 2344, "InitialiseModule");
static_assert(offsetof(PluginModule, RenderTick) == 2348, "RenderTick");
static_assert(offsetof(PluginModule, QuitModule) == 2352, "QuitModule");
static_assert(offsetof(PluginModule, UserData) == 2356, "UserData");
static_assert(sizeof(PluginModule) == 2360, "PluginModule size");

namespace {
const char ModuleDescription[] = "Sorivel";

// The one module: the host fills in its window and instance, and reads Latency, Delay and the
// channel counts (no spectrum, two waveform channels) before it starts the run.
PluginModule VisModule = {
    ModuleDescription, // Description
    nullptr,           // HostWindow
    nullptr,           // ModuleInstance
    0,                 // SampleRate
    0,                 // ChannelCount
    25,                // Latency
    25,                // Delay
    0,                 // SpectrumChannelCount
    2,                 // WaveformChannelCount
    {},                // SpectrumSamples
    {},                // WaveformSamples
    ConfigureModule,
    InitialiseModule,
    RenderTick,
    QuitModule,
    nullptr, // UserData
};

PluginHeader VisHeader = {0x101, ModuleDescription, ModuleByIndex};
} // namespace

PluginModule* ModuleByIndex(int index) {
    return index == 0 ? &VisModule : nullptr;
}

extern "C" __declspec(dllexport) PluginHeader* winampVisGetHeader() {
    return &VisHeader;
}
