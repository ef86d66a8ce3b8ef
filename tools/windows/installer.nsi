; The Windows installer of the service, built by tools/windows/build-installer.sh
; with makensis. It packs the install tree that the build stages (the
; programs, their libraries and Qt plugins, the examples); the list of those
; files comes from the build as two include files, so that the uninstaller
; removes exactly what was installed.
;
; Defines given by the build:
;   ZEL_VERSION   the program's version (x.y.z)
;   ZEL_STAGE     the staged install tree
;   ZEL_FILES     include file with the File commands (per directory)
;   ZEL_REMOVE    include file with the Delete and RMDir commands
;   ZEL_OUTFILE   the installer to write
;
; Silent mode: "setup.exe /S" installs into the default folder (or /D=DIR,
; last on the command line); "uninstall.exe /S" removes it all.

; A 64-bit installer for a 64-bit program (and Wine's 64-bit prefix runs it).
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "x64.nsh"

!define ZEL_NAME "ZELAccelerator"
!define ZEL_EXE "zelaccelerator.exe"
!define ZEL_UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${ZEL_NAME}"
!define ZEL_RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"

Name "${ZEL_NAME} ${ZEL_VERSION}"
OutFile "${ZEL_OUTFILE}"
InstallDir "$PROGRAMFILES64\${ZEL_NAME}"
InstallDirRegKey HKLM "${ZEL_UNINSTALL_KEY}" "InstallLocation"
BrandingText "${ZEL_NAME} ${ZEL_VERSION}"
VIProductVersion "${ZEL_VERSION}.0"
VIAddVersionKey /LANG=1034 "ProductName" "${ZEL_NAME}"
VIAddVersionKey /LANG=1034 "FileDescription" "Instalador de ${ZEL_NAME}"
VIAddVersionKey /LANG=1034 "FileVersion" "${ZEL_VERSION}"
VIAddVersionKey /LANG=1034 "ProductVersion" "${ZEL_VERSION}"
VIAddVersionKey /LANG=1034 "LegalCopyright" ""

!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\${ZEL_EXE}"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Spanish"

; A running service holds its files: ask it to end ("170") through the
; client that comes with it, and give it a moment to close.
!macro ZEL_STOP_SERVICE DIR
  IfFileExists "${DIR}\zelctl.exe" 0 +3
    nsExec::Exec '"${DIR}\zelctl.exe" shutdown'
    Sleep 1000
!macroend

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "${ZEL_NAME} necesita Windows de 64 bits." /SD IDOK
    Abort
  ${EndIf}
  SetRegView 64
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section "Install"
  SetShellVarContext all
  !insertmacro ZEL_STOP_SERVICE "$INSTDIR"
  !include "${ZEL_FILES}"

  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The Start-menu entry and the start at log-in (every user of the machine).
  CreateDirectory "$SMPROGRAMS\${ZEL_NAME}"
  CreateShortCut "$SMPROGRAMS\${ZEL_NAME}\${ZEL_NAME}.lnk" "$INSTDIR\${ZEL_EXE}" "" "$INSTDIR\${ZEL_EXE}" 0
  CreateShortCut "$SMPROGRAMS\${ZEL_NAME}\Desinstalar ${ZEL_NAME}.lnk" "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "${ZEL_RUN_KEY}" "${ZEL_NAME}" '"$INSTDIR\${ZEL_EXE}"'

  ; Programs and Features.
  WriteRegStr HKLM "${ZEL_UNINSTALL_KEY}" "DisplayName" "${ZEL_NAME}"
  WriteRegStr HKLM "${ZEL_UNINSTALL_KEY}" "DisplayVersion" "${ZEL_VERSION}"
  WriteRegStr HKLM "${ZEL_UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${ZEL_EXE}"
  WriteRegStr HKLM "${ZEL_UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${ZEL_UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${ZEL_UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${ZEL_UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${ZEL_UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  !insertmacro ZEL_STOP_SERVICE "$INSTDIR"
  DeleteRegValue HKLM "${ZEL_RUN_KEY}" "${ZEL_NAME}"
  DeleteRegKey HKLM "${ZEL_UNINSTALL_KEY}"
  Delete "$SMPROGRAMS\${ZEL_NAME}\${ZEL_NAME}.lnk"
  Delete "$SMPROGRAMS\${ZEL_NAME}\Desinstalar ${ZEL_NAME}.lnk"
  RMDir "$SMPROGRAMS\${ZEL_NAME}"
  !include "${ZEL_REMOVE}"
  Delete "$INSTDIR\uninstall.exe"
  ; Only when empty: whatever the user put there stays.
  RMDir "$INSTDIR"
SectionEnd
