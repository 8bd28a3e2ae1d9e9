#include "plugin/state.h"

DisplayStateRecord DisplayState;
HINSTANCE ModuleInstance;
RECT NormalWindowRect;
char LastTitle[TitleBufferSize];
int LineHeight;
char HostDirectory[PathBufferSize];

void ComputeHostDirectory(const char* modulePath, char* out, int outSize) {
    if (outSize <= 0) {
        return;
    }
    lstrcpynA(out, modulePath, outSize);
    int end = lstrlenA(out);
    int last = end - 1;
    while (last >= 0 && out[last] != '\\') {
        --last;
    }
    if (last < 0) {
        return; // no backslash: the path stays whole
    }
    int previous = last - 1;
    while (previous >= 0 && out[previous] != '\\') {
        --previous;
    }
    out[previous + 1] = '\0'; // one backslash only: previous is -1 and the text becomes empty
}
