; The Windows installer (makensis, from packages.cmake): the VST 3 bundle where every
; host looks for it, the factory presets where hosts look for the machine's presets, and
; zthost.exe with the documents and the uninstaller in a program folder of their own,
; outside the VST3 tree that hosts scan. Every name, version and path comes in as a
; define (-D), so that each is written in one place only:
;   VERSION CLASS_VERSION     the release (1.2.3) and the file version, in four numbers
;   VENDOR PLUGIN_NAME URL    as the module's factory names them
;   BUNDLE PROGRAM            the bundle folder's and zthost's file names
;   STAGE                     the staged files, laid out as the zip has them
;   ICON OUTFILE ESTIMATED_KB
!pragma warning error all

Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "x64.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${VENDOR} ${PLUGIN_NAME}"
!define UNINSTALLER "uninstall.exe"
!define VST3_DIR "$COMMONFILES64\VST3"
; $APPDATA is %ProgramData% once SetShellVarContext all has run (.onInit).
!define PRESETS_ROOT "$APPDATA\VST3 Presets"
!define PRESET_DIR "${PRESETS_ROOT}\${VENDOR}\${PLUGIN_NAME}"
!define STAGED_PRESETS "${STAGE}\VST3 Presets\${VENDOR}\${PLUGIN_NAME}"

Name "${PLUGIN_NAME} ${VERSION}"
OutFile "${OUTFILE}"
; /D= on the command line wins over both; $INSTDIR is never assigned in .onInit, which
; would defeat it.
InstallDir "$PROGRAMFILES64\${VENDOR}\${PLUGIN_NAME}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${VENDOR} ${PLUGIN_NAME} ${VERSION}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

!insertmacro MUI_PAGE_WELCOME
; The GPL asks for no agreement: the licence is shown, and Next goes on.
!define MUI_LICENSEPAGE_TEXT_BOTTOM "${PLUGIN_NAME} is free software under the GNU General Public License, version 3 or later."
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!define MUI_DIRECTORYPAGE_TEXT_TOP "zthost (the command-line host), the documents and the uninstaller go into this folder. The plug-in itself goes where VST 3 hosts look for it, $COMMONFILES64\VST3, and its presets into $APPDATA\VST3 Presets."
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

VIProductVersion "${CLASS_VERSION}"
VIFileVersion "${CLASS_VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "${PLUGIN_NAME}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "${VENDOR}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "${PLUGIN_NAME} installer"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${CLASS_VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${CLASS_VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "GPL-3.0-or-later"

; The files of ours in a program folder; the folder goes too once it is empty. Never
; RMDir /r: the folder may be one the user chose, holding files of theirs.
!macro RemoveProgramFiles DIR
    Delete "${DIR}\${PROGRAM}"
    Delete "${DIR}\README.txt"
    Delete "${DIR}\LICENSE.txt"
    Delete "${DIR}\${UNINSTALLER}"
    RMDir "${DIR}"
!macroend

; The bundle and the presets are ours alone, folder and all: removed whole, so that no
; file of an older build lingers where hosts scan.
!macro RemovePlugIn
    RMDir /r "${VST3_DIR}\${BUNDLE}"
    RMDir /r "${PRESET_DIR}"
!macroend

Function .onInit
    ; A 64-bit installer never starts on 32-bit Windows (Windows refuses the file before
    ; any of this runs), so this only speaks should the installer ever be built as x86.
    ${IfNot} ${RunningX64}
        MessageBox MB_OK|MB_ICONSTOP "${PLUGIN_NAME} is a 64-bit plug-in: it needs 64-bit Windows and a 64-bit host." /SD IDOK
        Abort
    ${EndIf}
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Function un.onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Section
    ; An upgrade: the earlier version's plug-in goes first, and its program files too if
    ; they were in another folder. The uninstall entry is rewritten below: one entry.
    !insertmacro RemovePlugIn
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 != ""
    ${AndIf} $0 != $INSTDIR
        !insertmacro RemoveProgramFiles "$0"
    ${EndIf}

    SetOutPath "${VST3_DIR}\${BUNDLE}"
    File /r "${STAGE}\${BUNDLE}\*"
    ; Explorer shows the folder with PlugIn.ico only when the folder is a system one and
    ; desktop.ini says so; both files stay out of sight.
    SetFileAttributes "${VST3_DIR}\${BUNDLE}\desktop.ini" SYSTEM|HIDDEN
    SetFileAttributes "${VST3_DIR}\${BUNDLE}\PlugIn.ico" HIDDEN
    SetFileAttributes "${VST3_DIR}\${BUNDLE}" SYSTEM

    SetOutPath "${PRESET_DIR}"
    File /r "${STAGED_PRESETS}\*"

    SetOutPath "$INSTDIR"
    File "${STAGE}\${PROGRAM}"
    File "${STAGE}\README.txt"
    File "${STAGE}\LICENSE.txt"
    WriteUninstaller "$INSTDIR\${UNINSTALLER}"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PLUGIN_NAME}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${VENDOR}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "${URL}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${UNINSTALLER},0"
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${ESTIMATED_KB}
SectionEnd

Section "Uninstall"
    !insertmacro RemovePlugIn
    ; The vendor's folders only when no other product of theirs is left in them.
    RMDir "${PRESETS_ROOT}\${VENDOR}"
    !insertmacro RemoveProgramFiles "$INSTDIR"
    RMDir "$PROGRAMFILES64\${VENDOR}"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
