// Resource ids shared by sorivel.rc and the code.
#pragma once

// Menu 101: its first popup is the lyric window's context menu.
#define IDM_CONTEXT 101
#define IDM_PREFERENCES 40001
#define IDM_BORDER 40002
#define IDM_VIEW_NORMAL 40004
#define IDM_VIEW_FULLSCREEN 40005
#define IDM_CLOSE 40007
#define IDM_TRANSPARENT 40008
#define IDM_ALWAYS_ON_TOP 40009
#define IDM_REFRESH 40010
#define IDM_SCROLL_HORIZONTAL 40012
#define IDM_SCROLL_VERTICAL 40013

#define IDI_TRAY 107
#define IDB_ABOUT 113

// Dialog templates: the preferences frame and its four pages.
#define IDD_PREFERENCES 103
#define IDD_PAGE_MORE 106
#define IDD_PAGE_GENERAL 109
#define IDD_PAGE_LYRICS_PATH 110
#define IDD_PAGE_ABOUT 111

// Preferences frame.
#define IDC_APPLY 1033

// General page.
#define IDC_SWATCH_ACTIVE 1011
#define IDC_SWATCH_INACTIVE 1012
#define IDC_SWATCH_BACKGROUND 1013
#define IDC_PREVIEW 1014
#define IDC_ALIGNMENT 1015
#define IDC_LINE_SPACE 1017
#define IDC_FONT_FACE 1022
#define IDC_FONT_SIZE 1023
#define IDC_BOLD 1024
#define IDC_ITALIC 1025
#define IDC_FONT_SIZE_SPIN 1026
#define IDC_LINE_SPACE_SPIN 1027
#define IDC_LANGUAGE 1041

// Lyrics Path page.
#define IDC_LYRIC_DIR 1006
#define IDC_BROWSE 1007
#define IDC_SAME_DIR 1008
#define IDC_LAST_PATH 1036
#define IDC_LAST_PATH_SPIN 1037
#define IDC_WITHIN_MP3 1040
#define IDC_CUSTOM_PATH 1043

// More page.
#define IDC_HIDE_NO_LYRIC 1029
#define IDC_AUTO_FIT 1030
#define IDC_CENTER_H 1031
#define IDC_CENTER_V 1032
#define IDC_AUTO_MINIMIZE 1034
