; Course Reader's installer, a starting point for your own: the
; AdvancedEntrySilentNsis plug-in through AdvancedEntrySilent.nsh.
;
; Install:    CourseReaderSetup.exe /S path=D:\Course*Material   (a * stands for a blank)
; Uninstall:  "C:\Program Files\Course Reader\uninstall.exe" /S
;
; The install records Course Reader among the vendor's applications, stores
; the common documents folder as DataFolder under
; HKLM\SOFTWARE\Varnholt\Quenby, makes the data folder
; "<common documents>\Course Reader" and, with a path= option, writes the
; material path into its index.dat. Each outcome word goes to the details
; list and to $INSTDIR\install.log.
;
; Build:  makensis CourseReader.nsi                       (ANSI)
;         makensis -DUNICODE_INSTALLER CourseReader.nsi   (Unicode)

!ifdef UNICODE_INSTALLER
  Unicode true
!else
  Unicode false
!endif
!ifndef OUTFILE
  !define OUTFILE "CourseReaderSetup.exe"
!endif
!ifndef APP_NAME
  !define APP_NAME "Course Reader"
!endif

; The release's Include folder, for a build where the release was unpacked.
!addincludedir "${__FILEDIR__}/../Include"
!include LogicLib.nsh
!include AdvancedEntrySilent.nsh

Name "${APP_NAME}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES\${APP_NAME}"
RequestExecutionLevel admin
ShowInstDetails show

Page directory
Page instfiles
UninstPage instfiles

Var Log

!macro Log text
  FileWrite $Log "${text}$\r$\n"
  DetailPrint "${text}"
!macroend

Section "Install"
  ; The data folder lies in the common documents folder: the one of all users.
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  FileOpen $Log "$INSTDIR\install.log" w

  ${AdvancedEntrySilentRegisterApplication} "${APP_NAME}" $0
  !insertmacro Log "RegisterApplication: $0"
  ${AdvancedEntrySilentConfigure} "${APP_NAME}" $CMDLINE $0 $1
  !insertmacro Log "Configure: $0"
  !insertmacro Log "data folder: $1"
  ${If} $0 == "written"
    !insertmacro Log "the material path is set in $1\index.dat"
  ${ElseIf} $0 == "no-path-option"
    !insertmacro Log "no path= option: Course Reader asks for its material when it first starts"
  ${Else}
    !insertmacro Log "the material path was not set ($0)"
  ${EndIf}
  FileClose $Log
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  ; Removes Course Reader's record, and the shared DataFolder value when no
  ; other application of the vendor is recorded.
  ${AdvancedEntrySilentUninstall} "${APP_NAME}"
  Delete "$INSTDIR\install.log"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
