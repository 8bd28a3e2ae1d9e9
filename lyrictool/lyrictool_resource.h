// Resource ids of sorivel-lyrics.exe.
#pragma once

#define IDI_LYRICTOOL 1
