; Course Reader's installer, a starting point for your own: the
; AdvancedEntrySilentInno companion DLL through AdvancedEntrySilent.iss.
;
; Install:    CourseReaderSetup.exe /VERYSILENT /SUPPRESSMSGBOXES /LOG=install.log path=D:\Course*Material
;             (a * stands for a blank; "path=D:\Course Material" works too)
; Uninstall:  "C:\Program Files (x86)\Course Reader\unins000.exe" /VERYSILENT
;
; The install records Course Reader among the vendor's applications, stores
; the common documents folder as DataFolder under
; HKLM\SOFTWARE\Varnholt\Quenby, makes the data folder
; "<common documents>\Course Reader" and, with a path= option, writes the
; material path into its index.dat. Each outcome word goes to Setup's log
; (/LOG=FILE; SetupLogging=yes would keep a log in %TEMP% on every run).
;
; Build:  ISCC CourseReader.iss     (from the release's Inno\Examples folder)
;         /DOutputDir=DIR and /DOutputBaseFilename=NAME choose the file.

#ifndef AppName
  #define AppName "Course Reader"
#endif
#ifndef OutputDir
  #define OutputDir "."
#endif
#ifndef OutputBaseFilename
  #define OutputBaseFilename "CourseReaderSetup"
#endif

[Setup]
AppName={#AppName}
AppVersion=1.0
AppPublisher=Varnholt
DefaultDirName={autopf}\{#AppName}
DisableProgramGroupPage=yes
PrivilegesRequired=admin
OutputDir={#OutputDir}
OutputBaseFilename={#OutputBaseFilename}
; A 64-bit application's installer would add
; ArchitecturesInstallIn64BitMode=x64compatible: Setup stays a 32-bit
; program and loads the DLL.

; The release's Inno folder holds the include file and the DLL, one level up.
#include "..\AdvancedEntrySilent.iss"

[Files]
; Your application's files.
Source: "CourseReader.iss"; DestDir: "{app}"; DestName: "readme.txt"

[Code]
procedure CurStepChanged(CurStep: TSetupStep);
var
  Outcome: String;
begin
  if CurStep = ssPostInstall then begin
    Outcome := AdvancedEntrySilentInstall('{#AppName}');
    if Outcome = 'written' then
      Log('the material path is set')
    else if Outcome = 'no-path-option' then
      Log('no path= option: Course Reader asks for its material when it first starts')
    else
      Log('the material path was not set (' + Outcome + ')');
  end;
end;

{ Removes Course Reader's record, and the shared DataFolder value when no
  other application of the vendor is recorded. }
procedure CurUninstallStepChanged(CurUninstallStep: TUninstallStep);
begin
  if CurUninstallStep = usUninstall then
    AdvancedEntrySilentUninstall('{#AppName}');
end;
