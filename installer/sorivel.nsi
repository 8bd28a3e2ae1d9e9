; The Sorivel setup program. It puts the plug-in (and the lyric tool when the release has it)
; into the Plugins folder of a Winamp installation, with an uninstaller beside them and an entry
; in Add/Remove Programs. Built by installer/build-setup, which passes:
;   VERSION          the release's version, e.g. 1.0.0
;   VERSION_NUMBERS  the same as four numbers, e.g. 1.0.0.0
;   DLL              the release vis_sorivel.dll
;   LYRICS_EXE       the release sorivel-lyrics.exe (left undefined when there is none)
;   OUTFILE          where the setup program goes
;
; Command line: /S runs without any window; /D=folder (last, unquoted) names the Winamp folder.

Unicode true
SetCompressor /SOLID lzma
; Writing into Program Files and the machine's uninstall list needs an administrator.
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Sorivel"
!define UNINSTALLER "uninstall-sorivel.exe"
!define PLAYER_UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Winamp"

Name "Sorivel ${VERSION}"
OutFile "${OUTFILE}"
BrandingText "Sorivel ${VERSION}"
ShowInstDetails show
ShowUninstDetails show
; No InstallDir: an empty $INSTDIR in .onInit tells that no /D= was given.

Var Plugins

!define MUI_ICON "${NSISDIR}\Contrib\Graphics\Icons\modern-install.ico"
!define MUI_UNICON "${NSISDIR}\Contrib\Graphics\Icons\modern-uninstall.ico"

!define MUI_DIRECTORYPAGE_TEXT_TOP "Sorivel goes into the Plugins folder of your Winamp installation. Setup has chosen the folder below; if Winamp is installed elsewhere, choose the folder that holds winamp.exe."
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "Winamp folder"
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE CheckPlayerFolder
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TITLE "Sorivel is installed"
!define MUI_FINISHPAGE_TEXT "To start it, open Winamp's Preferences (Ctrl+P), choose Plug-ins, then Visualization, pick Sorivel in the list and press Start.$\r$\n$\r$\nSorivel shows the lyric of the playing song from its Lyrics3 tag, or from a .txt or .lrc file with the song's name beside the song or in your lyrics folder."
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; The version resource names no company or person, so it carries no LegalCopyright.
!pragma warning disable 9100
VIProductVersion "${VERSION_NUMBERS}"
VIFileVersion "${VERSION_NUMBERS}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "Sorivel"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "Sorivel setup"

; ------------------------------------------------------------------ finding the player's folder

; The folder named by an uninstall command: the program path, quoted or not, less its file name
; and any arguments after it. In: the command on the stack; out: the folder on the stack.
Function FolderOfCommand
    Exch $0
    Push $1
    Push $2
    StrCpy $1 $0 1
    ${If} $1 == '"'
        StrCpy $0 $0 "" 1
        StrCpy $2 0
        ${Do}
            StrCpy $1 $0 1 $2
            ${IfThen} $1 == "" ${|} ${ExitDo} ${|}
            ${IfThen} $1 == '"' ${|} ${ExitDo} ${|}
            IntOp $2 $2 + 1
        ${Loop}
        StrCpy $0 $0 $2
    ${EndIf}
    ${GetParent} $0 $0
    Pop $2
    Pop $1
    Exch $0
FunctionEnd

; A folder as the user reads it: no trailing backslash. In and out on the stack.
Function TidyFolder
    Exch $0
    Push $1
    StrCpy $1 $0 1 -1
    ${If} $1 == "\"
        StrCpy $0 $0 -1
    ${EndIf}
    Pop $1
    Exch $0
FunctionEnd

; The player's folder, looked up where the player's own plug-in installers look: its registry
; key, then the folder of its uninstall entry, then the usual place under Program Files. The
; first of these that holds winamp.exe wins; when none does (a stale entry, no player), the
; first one found is shown, and the folder page says what is missing.
Function FindPlayerFolder
    StrCpy $R1 ""
    ReadRegStr $R0 HKCU "Software\Winamp" ""
    ${If} $R0 != ""
        Push $R0
        Call TidyFolder
        Pop $R0
        ${If} ${FileExists} "$R0\winamp.exe"
            StrCpy $INSTDIR $R0
            Return
        ${EndIf}
        StrCpy $R1 $R0
    ${EndIf}
    ReadRegStr $R0 HKLM "${PLAYER_UNINSTALL_KEY}" "UninstallString"
    ${If} $R0 != ""
        Push $R0
        Call FolderOfCommand
        Pop $R0
        ${If} ${FileExists} "$R0\winamp.exe"
            StrCpy $INSTDIR $R0
            Return
        ${EndIf}
        ${IfThen} $R1 == "" ${|} StrCpy $R1 $R0 ${|}
    ${EndIf}
    ${If} ${FileExists} "$PROGRAMFILES\Winamp\winamp.exe"
    ${OrIf} $R1 == ""
        StrCpy $INSTDIR "$PROGRAMFILES\Winamp"
    ${Else}
        StrCpy $INSTDIR $R1
    ${EndIf}
FunctionEnd

Function .onInit
    ${If} $INSTDIR == ""
        Call FindPlayerFolder
    ${EndIf}
FunctionEnd

!define NO_PLAYER_MESSAGE "There is no winamp.exe in$\r$\n$INSTDIR$\r$\n$\r$\nSorivel is a Winamp plug-in: it goes into the Plugins folder of the folder that holds winamp.exe."

; Leaving the folder page: a folder without the player is refused unless the user insists.
Function CheckPlayerFolder
    ${IfNot} ${FileExists} "$INSTDIR\winamp.exe"
        MessageBox MB_YESNO|MB_ICONEXCLAMATION|MB_DEFBUTTON2 "${NO_PLAYER_MESSAGE}$\r$\n$\r$\nInstall into this folder anyway?" IDYES proceed
        Abort
    proceed:
    ${EndIf}
FunctionEnd

; ------------------------------------------------------------------ files in use

; Waits until a file that is to be replaced or removed can be written: a loaded DLL cannot, so
; a running player shows here. The user closes it and retries, or cancels before anything has
; been written. Silent runs cancel at once.
!macro WaitUntilFree UN
Function ${UN}WaitUntilFree
    Exch $0
    Push $1
    ${Do}
        ${IfNot} ${FileExists} $0
            ${ExitDo}
        ${EndIf}
        ClearErrors
        FileOpen $1 $0 a
        ${IfNot} ${Errors}
            FileClose $1
            ${ExitDo}
        ${EndIf}
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$0 is in use, so Winamp seems to be running.$\r$\n$\r$\nClose Winamp, then press Retry." /SD IDCANCEL IDRETRY retry
        SetErrorLevel 3
        Abort "$0 is in use: nothing was changed."
    retry:
    ${Loop}
    Pop $1
    Pop $0
FunctionEnd
!macroend
!insertmacro WaitUntilFree ""
!insertmacro WaitUntilFree "un."

; ------------------------------------------------------------------ installing

; Replaces a file by the one staged beside it as NAME.new; on failure nothing more is changed.
!macro Swap NAME
    ClearErrors
    Delete "$Plugins\${NAME}"
    ${IfNot} ${Errors}
        Rename "$Plugins\${NAME}.new" "$Plugins\${NAME}"
    ${EndIf}
    ${If} ${Errors}
        Call RemoveStaged
        SetErrorLevel 3
        Abort "Could not replace $Plugins\${NAME}; close Winamp and run setup again."
    ${EndIf}
!macroend

Function RemoveStaged
    Delete "$Plugins\vis_sorivel.dll.new"
    Delete "$Plugins\sorivel-lyrics.exe.new"
FunctionEnd

Section "Sorivel"
    ; The folder page is not shown in a silent run, so its refusal is repeated here.
    ${If} ${Silent}
    ${AndIfNot} ${FileExists} "$INSTDIR\winamp.exe"
        SetErrorLevel 2
        Abort "There is no winamp.exe in $INSTDIR: nothing was installed."
    ${EndIf}
    StrCpy $Plugins "$INSTDIR\Plugins"

    Push "$Plugins\vis_sorivel.dll"
    Call WaitUntilFree
!ifdef LYRICS_EXE
    Push "$Plugins\sorivel-lyrics.exe"
    Call WaitUntilFree
!endif

    ; New files are written under other names first and swapped in only when all are complete,
    ; so a failure leaves the former version whole. plugin.ini is never written.
    CreateDirectory $Plugins
    SetOutPath $Plugins
    SetOverwrite on
    ClearErrors
    File "/oname=vis_sorivel.dll.new" "${DLL}"
!ifdef LYRICS_EXE
    File "/oname=sorivel-lyrics.exe.new" "${LYRICS_EXE}"
!endif
    ${If} ${Errors}
        Call RemoveStaged
        SetErrorLevel 3
        Abort "Could not write into $Plugins."
    ${EndIf}
    !insertmacro Swap "vis_sorivel.dll"
!ifdef LYRICS_EXE
    !insertmacro Swap "sorivel-lyrics.exe"
!endif

    WriteUninstaller "$Plugins\${UNINSTALLER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Sorivel ${VERSION} (Winamp plug-in)"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$Plugins\vis_sorivel.dll,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$Plugins"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$Plugins\${UNINSTALLER}"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$Plugins\${UNINSTALLER}" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$Plugins" "/M=vis_sorivel.dll /S=0K /G=0" $0 $1 $2
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; ------------------------------------------------------------------ uninstalling

; $INSTDIR is the folder the uninstaller was started from: the Plugins folder. Only the files
; setup put there go; plugin.ini, the user's lyrics and the folder itself stay.
Section "Uninstall"
    Push "$INSTDIR\vis_sorivel.dll"
    Call un.WaitUntilFree
!ifdef LYRICS_EXE
    Push "$INSTDIR\sorivel-lyrics.exe"
    Call un.WaitUntilFree
!endif
    Delete "$INSTDIR\vis_sorivel.dll"
!ifdef LYRICS_EXE
    Delete "$INSTDIR\sorivel-lyrics.exe"
!endif
    Delete "$INSTDIR\${UNINSTALLER}"
    ; The entry goes only when it is this installation's: a later install elsewhere owns it.
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 == $INSTDIR
        DeleteRegKey HKLM "${UNINSTALL_KEY}"
    ${EndIf}
SectionEnd
