; The Sorivel setup program. It puts the plug-in (and the lyric tool when the release has it) with
; the user's readme into the Plugins folder of a Winamp installation, with an uninstaller beside
; them and an entry in Add/Remove Programs. Built by installer/build-setup, which passes:
;   VERSION          the release's version, e.g. 1.0.0
;   VERSION_NUMBERS  the same as four numbers, e.g. 1.0.0.0
;   DLL              the release vis_sorivel.dll
;   LYRICS_EXE       the release sorivel-lyrics.exe (left undefined when there is none)
;   README           the user's readme
;   ICON             Sorivel's icon, for the setup program and the uninstaller
;   OUTFILE          where the setup program goes
;
; Command line: /S runs without any window; /D=folder (last, unquoted) names the Winamp folder.
; Exit codes: 0 installed; 1 cancelled; 2 (silent) no winamp.exe in the folder; 3 a file to be
; replaced is in use; 4 (silent) a newer Sorivel is installed there; 740 not an administrator.

Unicode true
SetCompressor /SOLID lzma
; Writing into Program Files and the machine's uninstall list needs an administrator.
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "WordFunc.nsh"
!include "WinCore.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Sorivel"
!define UNINSTALLER "uninstall-sorivel.exe"
!define README_NAME "sorivel-readme.txt"
!define PLAYER_KEY "Software\Winamp"
!define PLAYER_UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Winamp"
; Windows' answer to a program that needs elevation and has none.
!define EXIT_NOT_ADMIN 740

Name "Sorivel ${VERSION}"
OutFile "${OUTFILE}"
BrandingText "Sorivel ${VERSION}"
ShowInstDetails show
ShowUninstDetails show
; No InstallDir: an empty $INSTDIR in .onInit tells that no /D= was given.

Var Plugins
; The Plugins folder of this setup's own earlier install, from its uninstall entry ("" if none).
Var EarlierPlugins
Var EarlierVersion
; 1 while the folder page is on screen: .onVerifyInstDir then keeps its text up to date.
Var FolderPageShown

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"

!define MUI_PAGE_HEADER_TEXT "Choose the Winamp folder"
!define MUI_PAGE_HEADER_SUBTEXT "Sorivel goes into the Plugins folder of the folder that holds winamp.exe."
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "Winamp folder"
!define MUI_PAGE_CUSTOMFUNCTION_SHOW ShowFolderPage
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE LeaveFolderPage
!insertmacro MUI_PAGE_DIRECTORY
; The details stay on screen until the user goes on, so what setup did can be read.
!define MUI_FINISHPAGE_NOAUTOCLOSE
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TITLE "Sorivel is installed"
!ifdef LYRICS_EXE
!define LYRICS_LINE "To get lyrics, drop a music folder or .lrc files on sorivel-lyrics.exe in that folder."
!else
!define LYRICS_LINE "Sorivel shows the lyric from the song's Lyrics3 tag, or from a .txt or .lrc file with the song's name."
!endif
!define MUI_FINISHPAGE_TEXT "Sorivel is in $Plugins. To start it, open Winamp's Preferences (Ctrl+P), choose Plug-ins, then Visualization, pick Sorivel in the list and press Start.$\r$\n$\r$\n${LYRICS_LINE}"
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Start Winamp"
!define MUI_FINISHPAGE_RUN_FUNCTION StartPlayer
!define MUI_FINISHPAGE_SHOWREADME "$Plugins\${README_NAME}"
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Show the readme"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!define MUI_PAGE_CUSTOMFUNCTION_SHOW ShowFinishPage
!insertmacro MUI_PAGE_FINISH

!define MUI_UNCONFIRMPAGE_TEXT_TOP "Sorivel will be removed from the Plugins folder below. Other plug-ins, plugin.ini with your Sorivel settings and your lyrics stay."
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

; ------------------------------------------------------------------ rights

; RequestExecutionLevel asks for elevation; a user who is no administrator, or Windows without
; the prompt, still starts setup without the rights to write the player's folder.
!macro RequireAdministrator UN
Function ${UN}RequireAdministrator
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 != "admin"
        MessageBox MB_OK|MB_ICONSTOP "Setup needs administrator rights to write into the Winamp folder.$\r$\n$\r$\nRun it again and allow it to make changes, or choose Run as administrator." /SD IDOK
        SetErrorLevel ${EXIT_NOT_ADMIN}
        Quit
    ${EndIf}
FunctionEnd
!macroend
!insertmacro RequireAdministrator ""
!insertmacro RequireAdministrator "un."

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

; "1" when the folder on the stack holds winamp.exe, or is where this setup installed Sorivel
; before and Sorivel is still there (a folder the user once insisted on); "0" otherwise.
Function IsPlayerFolder
    Exch $0
    Push $1
    Push $0
    Call TidyFolder
    Pop $0
    StrCpy $1 0
    ${If} ${FileExists} "$0\winamp.exe"
        StrCpy $1 1
    ${ElseIf} $EarlierPlugins != ""
    ${AndIf} "$0\Plugins" == $EarlierPlugins
    ${AndIf} ${FileExists} "$0\Plugins\vis_sorivel.dll"
        StrCpy $1 1
    ${EndIf}
    StrCpy $0 $1
    Pop $1
    Exch $0
FunctionEnd

; One place to look in FindPlayerFolder: a player's folder there ends the search; otherwise the
; first folder found is kept in $R1 to be shown when nothing better turns up.
!macro TryPlayerFolder FOLDER
    StrCpy $R0 "${FOLDER}"
    ${If} $R0 != ""
        Push $R0
        Call TidyFolder
        Pop $R0
        Push $R0
        Call IsPlayerFolder
        Pop $R2
        ${If} $R2 == 1
            StrCpy $INSTDIR $R0
            Return
        ${EndIf}
        ${IfThen} $R1 == "" ${|} StrCpy $R1 $R0 ${|}
    ${EndIf}
!macroend

; The player's folder, in this order: where this setup installed before (its own uninstall
; entry); the player's key for the user who runs setup, which for an elevated setup may be the
; administrator's and not the user's; the same key for all users; the folder of the player's
; uninstall entry; the usual place under Program Files. The first of these that holds winamp.exe
; wins; when none does (a stale entry, no player), the first one found is shown, and the folder
; page says what is missing.
Function FindPlayerFolder
    StrCpy $R1 ""
    ${If} $EarlierPlugins != ""
        ${GetParent} $EarlierPlugins $R3
        !insertmacro TryPlayerFolder $R3
    ${EndIf}
    ReadRegStr $R3 HKCU "${PLAYER_KEY}" ""
    !insertmacro TryPlayerFolder $R3
    ReadRegStr $R3 HKLM "${PLAYER_KEY}" ""
    !insertmacro TryPlayerFolder $R3
    ReadRegStr $R3 HKLM "${PLAYER_UNINSTALL_KEY}" "UninstallString"
    ${If} $R3 != ""
        Push $R3
        Call FolderOfCommand
        Pop $R3
        !insertmacro TryPlayerFolder $R3
    ${EndIf}
    ${If} ${FileExists} "$PROGRAMFILES\Winamp\winamp.exe"
    ${OrIf} $R1 == ""
        StrCpy $INSTDIR "$PROGRAMFILES\Winamp"
    ${Else}
        StrCpy $INSTDIR $R1
    ${EndIf}
FunctionEnd

Function .onInit
    Call RequireAdministrator
    ReadRegStr $EarlierPlugins HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ReadRegStr $EarlierVersion HKLM "${UNINSTALL_KEY}" "DisplayVersion"
    Push $EarlierPlugins
    Call TidyFolder
    Pop $EarlierPlugins
    ${If} $INSTDIR == ""
        Call FindPlayerFolder
    ${EndIf}
FunctionEnd

; The installed version when this setup's earlier install in the chosen folder is newer than
; this one, else "". Out: on the stack.
Function NewerInstalled
    Push $0
    Push $1
    Push $INSTDIR
    Call TidyFolder
    Pop $0
    StrCpy $1 ""
    ${If} $EarlierPlugins == "$0\Plugins"
    ${AndIf} ${FileExists} "$0\Plugins\vis_sorivel.dll"
    ${AndIf} $EarlierVersion != ""
        ${VersionCompare} $EarlierVersion "${VERSION}" $0
        ${IfThen} $0 == 1 ${|} StrCpy $1 $EarlierVersion ${|}
    ${EndIf}
    StrCpy $0 $1
    Pop $1
    Exch $0
FunctionEnd

!define FOUND_PLAYER_TEXT "Setup found Winamp in the folder below; Sorivel goes into its Plugins folder. To use another Winamp, choose the folder that holds its winamp.exe."
!define NO_PLAYER_TEXT "Setup found no Winamp: there is no winamp.exe in the folder below. Choose the folder that holds winamp.exe; Sorivel goes into its Plugins folder."

; The text above the folder box says whether the folder shown holds the player.
Function UpdateFolderText
    Push $0
    Push $INSTDIR
    Call IsPlayerFolder
    Pop $0
    ${If} $0 == 1
        SendMessage $mui.DirectoryPage.Text ${WM_SETTEXT} 0 "STR:${FOUND_PLAYER_TEXT}"
    ${Else}
        SendMessage $mui.DirectoryPage.Text ${WM_SETTEXT} 0 "STR:${NO_PLAYER_TEXT}"
    ${EndIf}
    Pop $0
FunctionEnd

Function ShowFolderPage
    StrCpy $FolderPageShown 1
    Call UpdateFolderText
FunctionEnd

; Called at every change of the folder box; installing stays possible into any folder.
Function .onVerifyInstDir
    ${If} $FolderPageShown == 1
        Call UpdateFolderText
    ${EndIf}
FunctionEnd

!define NO_PLAYER_MESSAGE "There is no winamp.exe in$\r$\n$INSTDIR$\r$\n$\r$\nSorivel is a Winamp plug-in: it goes into the Plugins folder of the folder that holds winamp.exe."

; Leaving the folder page: a folder without the player is refused unless the user insists, and
; an older Sorivel over a newer one only when the user says so.
Function LeaveFolderPage
    Push $INSTDIR
    Call IsPlayerFolder
    Pop $0
    ${If} $0 != 1
        MessageBox MB_YESNO|MB_ICONEXCLAMATION|MB_DEFBUTTON2 "${NO_PLAYER_MESSAGE}$\r$\n$\r$\nInstall into this folder anyway?" IDYES insist
        Abort
    insist:
    ${EndIf}
    Call NewerInstalled
    Pop $0
    ${If} $0 != ""
        MessageBox MB_YESNO|MB_ICONEXCLAMATION|MB_DEFBUTTON2 "Sorivel $0 is installed in this folder, and this setup holds the older Sorivel ${VERSION}.$\r$\n$\r$\nReplace Sorivel $0 with the older version?" IDYES downgrade
        Abort
    downgrade:
    ${EndIf}
    StrCpy $FolderPageShown 0
FunctionEnd

; The player is started through the shell, so it runs as the signed-in user and not with
; setup's administrator rights.
Function StartPlayer
    Exec '"$WINDIR\explorer.exe" "$INSTDIR\winamp.exe"'
FunctionEnd

Function ShowFinishPage
    ${IfNot} ${FileExists} "$INSTDIR\winamp.exe"
        SendMessage $mui.FinishPage.Run ${BM_SETCHECK} ${BST_UNCHECKED} 0
        ShowWindow $mui.FinishPage.Run ${SW_HIDE}
    ${EndIf}
FunctionEnd

; ------------------------------------------------------------------ files in use

; Clears the read-only mark of a file setup is to replace or remove: such a file is not in use,
; and without this it could be renamed but never deleted. In: the path on the stack.
!macro MakeWritable UN
Function ${UN}MakeWritable
    Exch $0
    Push $1
    System::Call 'kernel32::GetFileAttributesW(w r0) i .r1'
    ${If} $1 != -1
    ${AndIf} $1 & ${FILE_ATTRIBUTE_READONLY}
        IntOp $1 $1 & ~${FILE_ATTRIBUTE_READONLY}
        System::Call 'kernel32::SetFileAttributesW(w r0, i r1)'
    ${EndIf}
    Pop $1
    Pop $0
FunctionEnd
!macroend
!insertmacro MakeWritable ""
!insertmacro MakeWritable "un."

; Waits until a file that is to be replaced or removed can be written: a loaded DLL or a running
; program cannot. The message names the file and the program that likely holds it; the user
; closes that program and retries, or cancels before anything has been changed. Silent runs
; cancel at once. In: the path, then the program to close, on the stack (path on top).
!macro WaitUntilFree UN
Function ${UN}WaitUntilFree
    Exch $0
    Exch
    Exch $2
    Push $1
    Push $0
    Call ${UN}MakeWritable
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
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$0 is in use: $2 seems to be running.$\r$\n$\r$\nClose it, then press Retry." /SD IDCANCEL IDRETRY retry
        SetErrorLevel 3
        Abort "$0 is in use: nothing was changed."
    retry:
    ${Loop}
    Pop $1
    Pop $2
    Pop $0
FunctionEnd
!macroend
!insertmacro WaitUntilFree ""
!insertmacro WaitUntilFree "un."

!define DLL_HOLDER "Winamp, or another program that loaded the plug-in,"
!define LYRICS_HOLDER "the lyric tool sorivel-lyrics.exe (in a command prompt, or after a drop on it)"

; ------------------------------------------------------------------ installing

; Every file setup installs, as NAME SOURCE for MACRO.
!macro ForEachFile MACRO
    !insertmacro ${MACRO} "vis_sorivel.dll" "${DLL}"
!ifdef LYRICS_EXE
    !insertmacro ${MACRO} "sorivel-lyrics.exe" "${LYRICS_EXE}"
!endif
    !insertmacro ${MACRO} "${README_NAME}" "${README}"
!macroend

; What an interrupted run may have left: a former file still set aside as NAME.old goes back
; when nothing took its place, and the rest goes.
!macro RecoverFile NAME SOURCE
    ${If} ${FileExists} "$Plugins\${NAME}.old"
        ${IfNot} ${FileExists} "$Plugins\${NAME}"
            Rename "$Plugins\${NAME}.old" "$Plugins\${NAME}"
        ${EndIf}
        Delete "$Plugins\${NAME}.old"
    ${EndIf}
    Delete "$Plugins\${NAME}.new"
!macroend

!macro StageFile NAME SOURCE
    Push "$Plugins\${NAME}"
    Call MakeWritable
    File "/oname=${NAME}.new" "${SOURCE}"
!macroend

; $R8 names the file that failed; each step is skipped once one has.
!macro SetAside NAME SOURCE
    ${If} $R8 == ""
    ${AndIf} ${FileExists} "$Plugins\${NAME}"
        ClearErrors
        Rename "$Plugins\${NAME}" "$Plugins\${NAME}.old"
        ${IfThen} ${Errors} ${|} StrCpy $R8 "$Plugins\${NAME}" ${|}
    ${EndIf}
!macroend

!macro PutInPlace NAME SOURCE
    ${If} $R8 == ""
        Push "$Plugins\${NAME}"
        Call RenameStagedIn
        Pop $R8
    ${EndIf}
!macroend

; Undoes the swap after the file $R8 failed. $R7 is "in" while walking the files that were put
; in place before it (in ForEachFile's order), "out" from the failed one on.
!macro PutBack NAME SOURCE
    ${IfThen} "$Plugins\${NAME}" == $R8 ${|} StrCpy $R7 "out" ${|}
    ${If} $R7 == "in"
        ClearErrors
        Delete "$Plugins\${NAME}"
        ${IfThen} ${Errors} ${|} Rename "$Plugins\${NAME}" "$Plugins\${NAME}.new" ${|}
    ${EndIf}
    ${If} ${FileExists} "$Plugins\${NAME}.old"
        Rename "$Plugins\${NAME}.old" "$Plugins\${NAME}"
    ${EndIf}
    Delete "$Plugins\${NAME}.new"
!macroend

!macro DropFormer NAME SOURCE
    SetDetailsPrint none
    Delete "$Plugins\${NAME}.old"
    SetDetailsPrint both
    DetailPrint "Installed $Plugins\${NAME}"
!macroend

; Renames NAME.new to NAME. A file just written may be held for a moment (an on-access virus
; scanner opens it without delete sharing), so it tries for about three seconds.
; In: the path NAME on the stack; out: "" when done, else the path.
Function RenameStagedIn
    Exch $0
    Push $1
    StrCpy $1 0
    ${Do}
        ClearErrors
        Rename "$0.new" $0
        ${IfNot} ${Errors}
            StrCpy $0 ""
            ${ExitDo}
        ${EndIf}
        IntOp $1 $1 + 1
        ${IfThen} $1 >= 10 ${|} ${ExitDo} ${|}
        Sleep 300
    ${Loop}
    Pop $1
    Exch $0
FunctionEnd

; Adds the size of the file on the stack, in bytes, to $R6.
Function AddFileSize
    Exch $0
    Push $1
    Push $2
    ClearErrors
    FileOpen $1 $0 r
    ${IfNot} ${Errors}
        FileSeek $1 0 END $2
        FileClose $1
        IntOp $R6 $R6 + $2
    ${EndIf}
    Pop $2
    Pop $1
    Pop $0
FunctionEnd

!macro CountFile NAME SOURCE
    Push "$Plugins\${NAME}"
    Call AddFileSize
!macroend

Section "Sorivel"
    ; The folder page is not shown in a silent run, so its refusals are repeated here.
    ${If} ${Silent}
        Push $INSTDIR
        Call IsPlayerFolder
        Pop $0
        ${If} $0 != 1
            SetErrorLevel 2
            Abort "There is no winamp.exe in $INSTDIR: nothing was installed."
        ${EndIf}
        Call NewerInstalled
        Pop $0
        ${If} $0 != ""
            SetErrorLevel 4
            Abort "Sorivel $0 is installed in $INSTDIR, newer than this setup's ${VERSION}: nothing was installed."
        ${EndIf}
    ${EndIf}
    StrCpy $Plugins "$INSTDIR\Plugins"
    SetDetailsPrint none
    CreateDirectory $Plugins
    SetOutPath $Plugins
    !insertmacro ForEachFile RecoverFile
    SetDetailsPrint both
    Push "${DLL_HOLDER}"
    Push "$Plugins\vis_sorivel.dll"
    Call WaitUntilFree
!ifdef LYRICS_EXE
    Push "${LYRICS_HOLDER}"
    Push "$Plugins\sorivel-lyrics.exe"
    Call WaitUntilFree
!endif

    ; The new files are written under other names first. Then every former file is renamed
    ; aside, every new one renamed in, and only then are the former ones deleted; when any step
    ; fails, every former file goes back, so the former version stays whole and the plug-in
    ; and the lyric tool never come from two versions. plugin.ini is never written.
    ; The temporary names are setup's own business: the details list the files as installed.
    SetDetailsPrint none
    SetOverwrite on
    ClearErrors
    !insertmacro ForEachFile StageFile
    ${If} ${Errors}
        !insertmacro ForEachFile RecoverFile
        SetDetailsPrint both
        SetErrorLevel 3
        Abort "Could not write into $Plugins: nothing was changed."
    ${EndIf}
    StrCpy $R8 ""
    !insertmacro ForEachFile SetAside
    StrCpy $R7 "out"
    ${If} $R8 == ""
        StrCpy $R7 "in"
        !insertmacro ForEachFile PutInPlace
    ${EndIf}
    ${If} $R8 != ""
        !insertmacro ForEachFile PutBack
        SetDetailsPrint both
        MessageBox MB_OK|MB_ICONSTOP "Could not replace$\r$\n$R8$\r$\nbecause another program holds it or its new version (a virus scanner may be checking it).$\r$\n$\r$\nThe former files are unchanged. Run setup again in a moment." /SD IDOK
        SetErrorLevel 3
        Abort "Could not replace $R8: the former files are unchanged."
    ${EndIf}
    SetDetailsPrint both
    !insertmacro ForEachFile DropFormer

    WriteUninstaller "$Plugins\${UNINSTALLER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Sorivel ${VERSION} (Winamp plug-in)"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" '"$Plugins\${UNINSTALLER}",0'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$Plugins"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Readme" "$Plugins\${README_NAME}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$Plugins\${UNINSTALLER}"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$Plugins\${UNINSTALLER}" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ; Every file this setup put there, the uninstaller too, in KiB rounded up.
    StrCpy $R6 0
    !insertmacro ForEachFile CountFile
    Push "$Plugins\${UNINSTALLER}"
    Call AddFileSize
    IntOp $R6 $R6 + 1023
    IntOp $R6 $R6 / 1024
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $R6
SectionEnd

; ------------------------------------------------------------------ uninstalling

Function un.onInit
    Call un.RequireAdministrator
FunctionEnd

!macro RemoveFile NAME SOURCE
    Push "$INSTDIR\${NAME}"
    Call un.MakeWritable
    Delete "$INSTDIR\${NAME}"
    ; What an interrupted setup may have left, without naming it.
    SetDetailsPrint none
    Delete "$INSTDIR\${NAME}.new"
    Delete "$INSTDIR\${NAME}.old"
    SetDetailsPrint both
!macroend

; $INSTDIR is the folder the uninstaller was started from: the Plugins folder. Only the files
; setup put there go; plugin.ini, the user's lyrics, other plug-ins and the folder itself stay.
Section "Uninstall"
    Push "${DLL_HOLDER}"
    Push "$INSTDIR\vis_sorivel.dll"
    Call un.WaitUntilFree
!ifdef LYRICS_EXE
    Push "${LYRICS_HOLDER}"
    Push "$INSTDIR\sorivel-lyrics.exe"
    Call un.WaitUntilFree
!endif
    !insertmacro ForEachFile RemoveFile
    Delete "$INSTDIR\${UNINSTALLER}"
    ; The entry goes only when it is this installation's: a later install elsewhere owns it.
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 == $INSTDIR
        DeleteRegKey HKLM "${UNINSTALL_KEY}"
    ${EndIf}
SectionEnd
