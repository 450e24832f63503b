; A probe Setup for scripts/test-inno.sh: in InitializeSetup it runs the
; rows of ProbeRows (a generated file of Row(...) calls) through the
; include file's functions and the DLL, writes one line per row to
; probe-results.txt beside itself (UTF-8) and ends without installing.
;   ISCC /DProbeRows=FILE /DOutputDir=DIR Probe.iss   (/I names the include's folder)
;
; Row(AppName, CommandTail, Calls, Remove): Configure with the command line
; '"{srcexe}" ' + CommandTail, Calls times; then, when Remove, the uninstall
; step. The line: the Configure word (or "mixed:" and each word that came
; when they differ), TAB, the folder, TAB, the removal's word or "-".

[Setup]
AppName=Probe
AppVersion=1
CreateAppDir=no
Uninstallable=no
OutputDir={#OutputDir}
OutputBaseFilename=probe

#define AdvancedEntrySilentNoFiles
#include "AdvancedEntrySilent.iss"

[Files]
Source: "{#AdvancedEntrySilentDll}"; Flags: dontcopy

[Code]
{ The uninstall step, called from Setup: the include file's declaration is
  uninstallonly. }
function ProbeRemove(AppName, Outcome: String; OutcomeCapacity: Integer): Integer;
  external 'RemoveConfiguration@files:AdvancedEntrySilentInno.dll stdcall setuponly delayload';

var
  Results: TArrayOfString;

procedure Row(const AppName, CommandTail: String; Calls: Integer; Remove: Boolean);
var
  CommandLine, Folder, Word, Words, Removed: String;
  I: Integer;
begin
  CommandLine := '"' + ExpandConstant('{srcexe}') + '" ' + CommandTail;
  Words := '';
  for I := 1 to Calls do begin
    Word := AdvancedEntrySilentConfigure(AppName, CommandLine, Folder);
    if I = 1 then
      Words := Word
    else if Word <> Words then begin
      if Copy(Words, 1, 6) <> 'mixed:' then
        Words := 'mixed:' + Words;
      Words := Words + ',' + Word;
    end;
  end;
  Removed := '-';
  if Remove then begin
    SetLength(Removed, AdvancedEntrySilentWordCapacity);
    ProbeRemove(AppName, Removed, AdvancedEntrySilentWordCapacity);
    Removed := AdvancedEntrySilentText(Removed);
  end;
  SetArrayLength(Results, GetArrayLength(Results) + 1);
  Results[GetArrayLength(Results) - 1] := Words + #9 + Folder + #9 + Removed;
end;

function InitializeSetup: Boolean;
begin
  Log('command tail: ' + GetCmdTail);
#include ProbeRows
  SaveStringsToUTF8File(ExpandConstant('{src}\probe-results.txt'), Results, False);
  Result := False;
end;
