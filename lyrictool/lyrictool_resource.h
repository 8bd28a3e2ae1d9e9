// Resource ids of sorivel-lyrics.exe.
#pragma once

#define IDI_LYRICTOOL 1

// Controls of the progress window a drop of songs or folders opens.
#define IDC_GET_SONG 201
#define IDC_GET_COUNTS 202
#define IDC_GET_PROGRESS 203
#define IDC_GET_SUMMARY 204
#define IDC_GET_CANCEL 205
#define IDC_GET_OPEN_REPORT 206
