#include "plugin/module.h"

// Until the module record exists the host finds no plug-in here.
extern "C" __declspec(dllexport) PluginHeader* winampVisGetHeader() { return nullptr; }
