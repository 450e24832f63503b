; AdvancedEntrySilent.iss: the AdvancedEntrySilentInno companion DLL's calls
; as Pascal Script functions, for Inno Setup 6 (Unicode, 32-bit Setup).
;
;   [Setup]
;   ...
;   #include "AdvancedEntrySilent.iss"      ; after [Setup], before your [Files]
;
;   [Code]
;   procedure CurStepChanged(CurStep: TSetupStep);
;   begin
;     if CurStep = ssPostInstall then
;       AdvancedEntrySilentInstall('Course Reader');
;   end;
;
;   procedure CurUninstallStepChanged(CurUninstallStep: TUninstallStep);
;   begin
;     if CurUninstallStep = usUninstall then
;       AdvancedEntrySilentUninstall('Course Reader');
;   end;
;
; The functions (each returns an outcome word, "" when the DLL could not be
; called, and logs why then):
;
;   AdvancedEntrySilentRegisterApplication(AppName: String): String
;       Records AppName among the vendor's applications (a value of
;       HKLM\SOFTWARE\Varnholt\Quenby\Applications) and stores the machine's
;       common documents folder as DataFolder under
;       HKLM\SOFTWARE\Varnholt\Quenby, both in the 32-bit view. "stored", or
;       why not.
;   AdvancedEntrySilentRegister: String
;       Stores DataFolder only, recording no application: an uninstall then
;       cannot tell whether the value is still used, and keeps it.
;   AdvancedEntrySilentConfigure(AppName, CommandLine: String; var Folder: String): String
;       Makes the data folder "<common documents>\AppName" and, when
;       CommandLine has a path=VALUE option, writes index.dat there.
;       "written", or why nothing was written ("no-path-option", ...).
;       Folder: the data folder, or "" when none was decided.
;   AdvancedEntrySilentCommandLine: String
;       Setup's command line as the DLL reads it: "{srcexe}" and then
;       GetCmdTail. (ParamStr drops the quotes of "path=D:\Course Material".)
;   AdvancedEntrySilentInstall(AppName: String): String
;       RegisterApplication, then Configure with AdvancedEntrySilentCommandLine; logs
;       both words and the folder; returns Configure's word.
;   AdvancedEntrySilentRemove(AppName: String): String
;       At uninstall: removes index.dat, stale index.dat.*.tmp and the data
;       folder when that leaves it empty (a plain folder of a name Configure
;       accepts only). "removed", "data-folder-kept", or why nothing was.
;   AdvancedEntrySilentUnregisterApplication(AppName: String): String
;       At uninstall: removes AppName's record, then DataFolder only when no
;       application of the vendor remains recorded (nor one installed before
;       the records), and then the Quenby and Varnholt keys while empty.
;       "unregistered" (the value is gone), "registration-kept" (another
;       application uses it), or why not.
;   AdvancedEntrySilentUnregisterLastApplication(AppName: String): String
;       At uninstall: the same, but DataFolder goes whatever is recorded.
;   AdvancedEntrySilentUnregister: String
;       At uninstall: deletes DataFolder (the 32-bit view), recording
;       nothing; the key and its other values stay. "unregistered", or why.
;   AdvancedEntrySilentUnload
;       Unloads the DLL, so that the uninstaller can delete it from {app}:
;       after the last of the calls above.
;   AdvancedEntrySilentUninstall(AppName: String): String
;       Remove and UnregisterApplication, both logged, then Unload.
;       Returns Remove's word.
;   AdvancedEntrySilentUninstallLast(AppName: String): String
;       The same with UnregisterLastApplication: for the uninstaller that
;       knows it is the vendor's last application.
;
; How the DLL gets to the calls (the [Files] lines below do it):
; - Setup: "files:AdvancedEntrySilentInno.dll" extracts the DLL from Setup
;   into {tmp} when a function is first called; the [Files] entry with
;   dontcopy comes first, so that extracting it reads little of a solid
;   archive. Setup unloads it and empties {tmp} when it ends.
; - Uninstall: the uninstaller has no files: of its own, so the DLL is also
;   installed to {app} and declared "{app}\AdvancedEntrySilentInno.dll"
;   uninstallonly; AdvancedEntrySilentUnload calls UnloadDLL on it, then the
;   uninstaller can delete it with the rest of {app}. Call the uninstall
;   functions at usUninstall (before the files go), not at usPostUninstall.
; - delayload: the DLL is loaded at the first call, not when the script
;   starts, so a DLL that cannot be loaded fails that call (logged, "")
;   instead of stopping Setup with "Cannot Import dll".
; - stdcall, UTF-16: the exports are __stdcall and take and fill Inno 6's
;   String (UTF-16). A buffer for an answer is a String given its length
;   with SetLength first, passed with its length in characters.
; - 32-bit only: a 64-bit Setup (SetupArchitecture=x64, in Inno Setup
;   versions after 6.4) cannot load a 32-bit DLL, and this file refuses to
;   compile for one. A 32-bit Setup in 64-bit install mode
;   (ArchitecturesInstallIn64BitMode) is a 32-bit process and works: the
;   DLL's registry value lands in the 32-bit view, where 32-bit and 64-bit
;   readers look, and Unregister deletes it there.
;
; Defines you may set before the #include:
;   AdvancedEntrySilentDll   the DLL's path (default: beside this file)
;   AdvancedEntrySilentNoFiles   leave the [Files] lines out (then list the
;       DLL yourself, once with dontcopy and once to {app})

#ifndef AdvancedEntrySilentIncluded
#define AdvancedEntrySilentIncluded

#if SetupSetting("SetupArchitecture") != "" && LowerCase(SetupSetting("SetupArchitecture")) != "x86"
  #error AdvancedEntrySilentInno.dll is a 32-bit DLL, which a 64-bit Setup (SetupArchitecture) cannot load: build a 32-bit Setup; ArchitecturesInstallIn64BitMode works with it
#endif

#ifndef AdvancedEntrySilentDll
  #define AdvancedEntrySilentDll AddBackslash(ExtractFilePath(__PATHFILENAME__)) + "AdvancedEntrySilentInno.dll"
#endif

[Code]
const
  AdvancedEntrySilentWordCapacity = 64;
  AdvancedEntrySilentFolderCapacity = 32768;

function AdvancedEntrySilentInnoConfigure(AppName, CommandLine, Outcome: String; OutcomeCapacity: Integer;
  Folder: String; FolderCapacity: Integer): Integer;
  external 'Configure@files:AdvancedEntrySilentInno.dll stdcall setuponly delayload';
function AdvancedEntrySilentInnoRegister(Owner: HWND; Outcome: String; OutcomeCapacity: Integer): Integer;
  external 'RegisterDataFolder@files:AdvancedEntrySilentInno.dll stdcall setuponly delayload';
function AdvancedEntrySilentInnoRemove(AppName, Outcome: String; OutcomeCapacity: Integer): Integer;
  external 'RemoveConfiguration@{app}\AdvancedEntrySilentInno.dll stdcall uninstallonly delayload';
function AdvancedEntrySilentInnoUnregister(Outcome: String; OutcomeCapacity: Integer): Integer;
  external 'UnregisterDataFolder@{app}\AdvancedEntrySilentInno.dll stdcall uninstallonly delayload';
function AdvancedEntrySilentInnoRegisterApplication(Owner: HWND; AppName, Outcome: String;
  OutcomeCapacity: Integer): Integer;
  external 'RegisterApplication@files:AdvancedEntrySilentInno.dll stdcall setuponly delayload';
function AdvancedEntrySilentInnoUnregisterApplication(AppName, Outcome: String; OutcomeCapacity: Integer): Integer;
  external 'UnregisterApplication@{app}\AdvancedEntrySilentInno.dll stdcall uninstallonly delayload';
function AdvancedEntrySilentInnoUnregisterLast(AppName, Outcome: String; OutcomeCapacity: Integer): Integer;
  external 'UnregisterLastApplication@{app}\AdvancedEntrySilentInno.dll stdcall uninstallonly delayload';

{ The text before the first NUL of a buffer the DLL filled. }
function AdvancedEntrySilentText(const Buffer: String): String;
var
  Nul: Integer;
begin
  Nul := Pos(#0, Buffer);
  if Nul > 0 then
    Result := Copy(Buffer, 1, Nul - 1)
  else
    Result := Buffer;
end;

function AdvancedEntrySilentCommandLine: String;
begin
  Result := '"' + ExpandConstant('{srcexe}') + '" ' + GetCmdTail;
end;

function AdvancedEntrySilentRegister: String;
var
  Outcome: String;
begin
  Result := '';
  SetLength(Outcome, AdvancedEntrySilentWordCapacity);
  try
    AdvancedEntrySilentInnoRegister(0, Outcome, AdvancedEntrySilentWordCapacity);
    Result := AdvancedEntrySilentText(Outcome);
  except
    Log('AdvancedEntrySilent: RegisterDataFolder could not be called: ' + GetExceptionMessage);
  end;
end;

function AdvancedEntrySilentRegisterApplication(const AppName: String): String;
var
  Outcome: String;
begin
  Result := '';
  SetLength(Outcome, AdvancedEntrySilentWordCapacity);
  try
    AdvancedEntrySilentInnoRegisterApplication(0, AppName, Outcome, AdvancedEntrySilentWordCapacity);
    Result := AdvancedEntrySilentText(Outcome);
  except
    Log('AdvancedEntrySilent: RegisterApplication could not be called: ' + GetExceptionMessage);
  end;
end;

function AdvancedEntrySilentConfigure(const AppName, CommandLine: String; var Folder: String): String;
var
  Outcome: String;
begin
  Result := '';
  SetLength(Outcome, AdvancedEntrySilentWordCapacity);
  SetLength(Folder, AdvancedEntrySilentFolderCapacity);
  try
    AdvancedEntrySilentInnoConfigure(AppName, CommandLine, Outcome, AdvancedEntrySilentWordCapacity,
      Folder, AdvancedEntrySilentFolderCapacity);
    Result := AdvancedEntrySilentText(Outcome);
    Folder := AdvancedEntrySilentText(Folder);
  except
    Folder := '';
    Log('AdvancedEntrySilent: Configure could not be called: ' + GetExceptionMessage);
  end;
end;

function AdvancedEntrySilentInstall(const AppName: String): String;
var
  Folder: String;
begin
  Log('AdvancedEntrySilent: RegisterApplication: ' + AdvancedEntrySilentRegisterApplication(AppName));
  Result := AdvancedEntrySilentConfigure(AppName, AdvancedEntrySilentCommandLine, Folder);
  Log('AdvancedEntrySilent: Configure: ' + Result);
  Log('AdvancedEntrySilent: data folder: ' + Folder);
end;

function AdvancedEntrySilentRemove(const AppName: String): String;
var
  Outcome: String;
begin
  Result := '';
  SetLength(Outcome, AdvancedEntrySilentWordCapacity);
  try
    AdvancedEntrySilentInnoRemove(AppName, Outcome, AdvancedEntrySilentWordCapacity);
    Result := AdvancedEntrySilentText(Outcome);
  except
    Log('AdvancedEntrySilent: RemoveConfiguration could not be called: ' + GetExceptionMessage);
  end;
end;

function AdvancedEntrySilentUnregister: String;
var
  Outcome: String;
begin
  Result := '';
  SetLength(Outcome, AdvancedEntrySilentWordCapacity);
  try
    AdvancedEntrySilentInnoUnregister(Outcome, AdvancedEntrySilentWordCapacity);
    Result := AdvancedEntrySilentText(Outcome);
  except
    Log('AdvancedEntrySilent: UnregisterDataFolder could not be called: ' + GetExceptionMessage);
  end;
end;

function AdvancedEntrySilentUnregisterApplication(const AppName: String): String;
var
  Outcome: String;
begin
  Result := '';
  SetLength(Outcome, AdvancedEntrySilentWordCapacity);
  try
    AdvancedEntrySilentInnoUnregisterApplication(AppName, Outcome, AdvancedEntrySilentWordCapacity);
    Result := AdvancedEntrySilentText(Outcome);
  except
    Log('AdvancedEntrySilent: UnregisterApplication could not be called: ' + GetExceptionMessage);
  end;
end;

function AdvancedEntrySilentUnregisterLastApplication(const AppName: String): String;
var
  Outcome: String;
begin
  Result := '';
  SetLength(Outcome, AdvancedEntrySilentWordCapacity);
  try
    AdvancedEntrySilentInnoUnregisterLast(AppName, Outcome, AdvancedEntrySilentWordCapacity);
    Result := AdvancedEntrySilentText(Outcome);
  except
    Log('AdvancedEntrySilent: UnregisterLastApplication could not be called: ' + GetExceptionMessage);
  end;
end;

procedure AdvancedEntrySilentUnload;
begin
  UnloadDLL(ExpandConstant('{app}\AdvancedEntrySilentInno.dll'));
end;

function AdvancedEntrySilentUninstall(const AppName: String): String;
begin
  Result := AdvancedEntrySilentRemove(AppName);
  Log('AdvancedEntrySilent: RemoveConfiguration: ' + Result);
  Log('AdvancedEntrySilent: UnregisterApplication: ' + AdvancedEntrySilentUnregisterApplication(AppName));
  AdvancedEntrySilentUnload;
end;

function AdvancedEntrySilentUninstallLast(const AppName: String): String;
begin
  Result := AdvancedEntrySilentRemove(AppName);
  Log('AdvancedEntrySilent: RemoveConfiguration: ' + Result);
  Log('AdvancedEntrySilent: UnregisterLastApplication: ' + AdvancedEntrySilentUnregisterLastApplication(AppName));
  AdvancedEntrySilentUnload;
end;

{ The [Files] section comes last, so that a ; comment after the #include is
  read as a comment, not as Pascal. }
#ifndef AdvancedEntrySilentNoFiles
[Files]
Source: "{#AdvancedEntrySilentDll}"; Flags: dontcopy
Source: "{#AdvancedEntrySilentDll}"; DestDir: "{app}"; Flags: ignoreversion
#endif

#endif
