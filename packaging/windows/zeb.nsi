; The Windows installer of ZEB: zeb.exe and zeb-cli.exe below the 64-bit
; Program Files, a Start-menu entry "ZEB", .lov files opening in ZEB for the
; installing user, and an uninstaller with its entry in the Uninstall key,
; which "Apps & Features" lists. The user's settings (HKCU\Software\ZEB) are
; his: the uninstaller leaves them.
; scripts/package-windows.sh defines VERSION, VERSION_QUAD, PAYLOAD (the
; folder with the programs and the texts), ICON and OUTFILE.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include MUI2.nsh
!include FileFunc.nsh
!include x64.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\ZEB"
; The file type, for the user who installs: a double click on a .lov opens
; it in ZEB. Windows asks before it gives .lov to another program later.
!define CLASSES "Software\Classes"
!define LOV_TYPE "ZEB.lov"
; The owner sets the publisher before publishing.
!define PUBLISHER "ZEB (Herausgeber noch nicht festgelegt)"

Name "ZEB"
Caption "ZEB ${VERSION} einrichten"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\ZEB"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION_QUAD}"
VIAddVersionKey /LANG=1031 "ProductName" "ZEB"
VIAddVersionKey /LANG=1031 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "FileDescription" "ZEB ${VERSION} einrichten"
VIAddVersionKey /LANG=1031 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1031 "LegalCopyright" "${PUBLISHER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\zeb.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "German"

Function .onInit
    ${IfNot} ${RunningX64}
        MessageBox MB_ICONSTOP "ZEB braucht ein 64-Bit-Windows." /SD IDOK
        Abort
    ${EndIf}
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Function un.onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Section "ZEB"
    SetOutPath "$INSTDIR"
    File "${PAYLOAD}/zeb.exe"
    File "${PAYLOAD}/zeb-cli.exe"
    File "${PAYLOAD}/README.txt"
    File "${PAYLOAD}/LICENSE-fonts.txt"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortcut "$SMPROGRAMS\ZEB.lnk" "$INSTDIR\zeb.exe" "" "$INSTDIR\zeb.exe" 0

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "ZEB"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\zeb.exe,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ; In KB, as "Apps & Features" shows it.
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0

    WriteRegStr HKCU "${CLASSES}\${LOV_TYPE}" "" "LogView-Aufzeichnung"
    WriteRegStr HKCU "${CLASSES}\${LOV_TYPE}\DefaultIcon" "" "$INSTDIR\zeb.exe,0"
    WriteRegStr HKCU "${CLASSES}\${LOV_TYPE}\shell\open\command" "" '"$INSTDIR\zeb.exe" "%1"'
    WriteRegStr HKCU "${CLASSES}\.lov" "" "${LOV_TYPE}"
    WriteRegStr HKCU "${CLASSES}\.lov\OpenWithProgids" "${LOV_TYPE}" ""
    ; Explorer shows the new type at once.
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

; Only what the installer wrote goes: a file the user put into the folder
; keeps the folder.
Section "Uninstall"
    ; .lov stays with a program that took it over since.
    DeleteRegKey HKCU "${CLASSES}\${LOV_TYPE}"
    DeleteRegValue HKCU "${CLASSES}\.lov\OpenWithProgids" "${LOV_TYPE}"
    DeleteRegKey /ifempty HKCU "${CLASSES}\.lov\OpenWithProgids"
    ReadRegStr $0 HKCU "${CLASSES}\.lov" ""
    ${If} $0 == "${LOV_TYPE}"
        DeleteRegValue HKCU "${CLASSES}\.lov" ""
    ${EndIf}
    DeleteRegKey /ifempty HKCU "${CLASSES}\.lov"
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'

    Delete "$SMPROGRAMS\ZEB.lnk"
    Delete "$INSTDIR\zeb.exe"
    Delete "$INSTDIR\zeb-cli.exe"
    Delete "$INSTDIR\README.txt"
    Delete "$INSTDIR\LICENSE-fonts.txt"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
