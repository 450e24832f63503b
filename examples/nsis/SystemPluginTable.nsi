; AdvancedEntrySilent.dll called through NSIS's System plug-in, answering the
; DLL's callback table from script. It shows the table contract for engines
; that host the DLL themselves; an NSIS installer uses the
; AdvancedEntrySilentNsis plug-in instead (CourseReader.nsi, a few lines).
;
; What it does, in its one section:
;   1. EntryPoint0: the plug-in records the machine's common documents folder
;      as DataFolder under HKLM\SOFTWARE\Varnholt\Quenby.
;   2. AdvancedEntry: the plug-in asks for two variables through a table of
;      callbacks (slot 5 PassDataFolder, slot 10 GetHostVariable), which this
;      script answers: <InstallerCommandLine> with the installer's own command
;      line, <AppNameForDLL> with its name. It hands back the application's
;      data folder; the script creates that folder, and when the command line
;      carried path=VALUE the plug-in writes index.dat there.
;   3. Everything the plug-in was asked and handed goes to the install log
;      ($INSTDIR\install.log) and to the details list.
;
; Build:  makensis SystemPluginTable.nsi     (the DLL from the release's Bin folder)
;         makensis -DPLUGIN_DLL=path\to\AdvancedEntrySilent.dll SystemPluginTable.nsi
; Run:    CourseReaderSetup.exe /S path=D:\Course*Material    (a * stands for a blank)
;
; Facts about the System plug-in (NSIS 3) this relies on:
; - Its callbacks (System::Get) are __stdcall, as the plug-in's table wants.
; - A callback's address goes into the table as code only with the `k` type.
; - When the plug-in calls back, the System::Call that called it returns to
;   the script with "callbackN" in the callback's return destination ($R9
;   here); System::Call on the callback's handle returns to the plug-in.
; - A System::Call with the `?c` (cdecl) option faults inside System.dll when
;   it returns after a callback round trip, so AdvancedEntry (a cdecl export)
;   is called without it; the one argument it leaves on the stack is dropped
;   when System's private stack is reset. EntryPoint0 makes no callback and is
;   called with `?c`.
; - A callback returns a pointer by setting its return register to a buffer
;   allocated by System; each answer has a buffer of its own, kept until
;   AdvancedEntry has returned.
; - The `m` type is ANSI text in ANSI and Unicode builds alike, so the script
;   also works as a Unicode installer (makensis -DUNICODE_INSTALLER ...).
; - Every answer comes from a variable ($R4 below) copied into a buffer of
;   its own. Written as a quoted literal inside the System::Call text
;   instead ('...'), an answer is cut at its first apostrophe: a path such as
;   D:\O'Brien breaks.
; - The data folder is made inside the PassDataFolder callback: the DLL
;   writes index.dat before AdvancedEntry returns, so a folder made after the
;   call is too late on a first install.
; - The System plug-in keeps the DLL loaded, so its copy stays in
;   $PLUGINSDIR (below %TEMP%) after the installer ends.

!ifdef UNICODE_INSTALLER
  Unicode true
!else
  Unicode false
!endif

!ifndef PLUGIN_DLL
  !define PLUGIN_DLL "${__FILEDIR__}/../Bin/AdvancedEntrySilent.dll"
!endif
!ifndef OUTFILE
  !define OUTFILE "CourseReaderSetup.exe"
!endif
!define APP_NAME "Course Reader"

!include LogicLib.nsh

Name "${APP_NAME}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES\${APP_NAME}"
RequestExecutionLevel admin
ShowInstDetails show

Page directory
Page instfiles

Var Log            ; the install log's file handle
Var Plugin         ; the plug-in's path
Var Table          ; the callback table handed to AdvancedEntry
Var HostVariable   ; callback of slot 10
Var DataFolder     ; callback of slot 5
Var CommandLineAnswer
Var AppNameAnswer

; Writes a line to the install log and to the details list.
!macro Log text
  FileWrite $Log "${text}$\r$\n"
  DetailPrint "${text}"
!macroend

Section "Install"
  SetOutPath "$INSTDIR"
  FileOpen $Log "$INSTDIR\install.log" w

  InitPluginsDir
  File "/oname=$PLUGINSDIR\AdvancedEntrySilent.dll" "${PLUGIN_DLL}"
  StrCpy $Plugin "$PLUGINSDIR\AdvancedEntrySilent.dll"

  ; 1. int __cdecl EntryPoint0(HWND owner)
  System::Call "$Plugin::EntryPoint0(p $HWNDPARENT) i .r0 ?c"
  !insertmacro Log "EntryPoint0 returned $0"

  ; 2. int __cdecl AdvancedEntry(HostFunctionTable* table)
  ;    void __stdcall PassDataFolder(const char* folder): folder in $R3.
  System::Get "(m .R3) v .R9"
  Pop $DataFolder
  ;    const char* __stdcall GetHostVariable(const char* name): name in $R1,
  ;    answer (an address, or 0 for null) from $R2.
  System::Get "(m .R1) p R2R9"
  Pop $HostVariable
  ; Eleven 32-bit slots; the plug-in uses slot 5 and slot 10 only. The
  ; callbacks are numbered in the order their `k` entries come: slot 5 is
  ; "callback1", slot 10 "callback2".
  System::Call "*(i 0, i 0, i 0, i 0, i 0, k $DataFolder, i 0, i 0, i 0, i 0, k $HostVariable) p .s"
  Pop $Table
  StrCpy $CommandLineAnswer 0
  StrCpy $AppNameAnswer 0

  ; Each time the plug-in calls back, System::Call returns here with the
  ; callback's name in $R9; System::Call on the callback's handle answers it
  ; and lets the plug-in go on. Once AdvancedEntry has returned, $R9 stays
  ; empty and its result is on the stack.
  StrCpy $R9 ""
  System::Call "$Plugin::AdvancedEntry(p $Table) i .s"
  callbacks:
    ${If} $R9 == "callback2"
      ${If} $R1 == "<InstallerCommandLine>"
        StrCpy $R4 $CMDLINE
        System::Call "*(&m${NSIS_MAX_STRLEN} R4) p .R2"
        StrCpy $CommandLineAnswer $R2
      ${ElseIf} $R1 == "<AppNameForDLL>"
        StrCpy $R4 "$(^Name)"
        System::Call "*(&m${NSIS_MAX_STRLEN} R4) p .R2"
        StrCpy $AppNameAnswer $R2
      ${Else}
        StrCpy $R4 "(null)"
        StrCpy $R2 0
      ${EndIf}
      !insertmacro Log "asked $R1: $R4"
      StrCpy $R9 ""
      System::Call "$HostVariable"
      Goto callbacks
    ${ElseIf} $R9 == "callback1"
      !insertmacro Log "handed data folder: $R3"
      CreateDirectory "$R3"
      ${IfNot} ${FileExists} "$R3\*.*"
        !insertmacro Log "could not create $R3"
      ${EndIf}
      StrCpy $R9 ""
      System::Call "$DataFolder"
      Goto callbacks
    ${EndIf}
  Pop $0
  !insertmacro Log "AdvancedEntry returned $0"

  System::Free $Table
  System::Free $HostVariable
  System::Free $DataFolder
  ${If} $CommandLineAnswer != 0
    System::Free $CommandLineAnswer
  ${EndIf}
  ${If} $AppNameAnswer != 0
    System::Free $AppNameAnswer
  ${EndIf}
  FileClose $Log
SectionEnd
