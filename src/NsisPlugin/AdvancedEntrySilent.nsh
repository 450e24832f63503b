; AdvancedEntrySilent.nsh: the AdvancedEntrySilentNsis plug-in's calls as
; macros, for ANSI and Unicode installers (x86-ansi, x86-unicode).
;
;   !include AdvancedEntrySilent.nsh
;
;   ${AdvancedEntrySilentRegisterApplication} APPNAME OUTCOME
;       Records APPNAME among the vendor's applications (a value of
;       HKLM\SOFTWARE\Varnholt\Quenby\Applications) and stores the machine's
;       common documents folder as DataFolder under
;       HKLM\SOFTWARE\Varnholt\Quenby, both in the 32-bit registry view.
;       OUTCOME: "stored", or why not. Call it on every install and repair.
;
;   ${AdvancedEntrySilentRegister} OUTCOME
;       Stores DataFolder only, recording no application: an uninstall then
;       cannot tell whether the value is still used, and keeps it.
;
;   ${AdvancedEntrySilentConfigure} APPNAME COMMANDLINE OUTCOME FOLDER
;       Makes the data folder "<common documents>\APPNAME" and, when
;       COMMANDLINE (usually $CMDLINE) has a path=VALUE option, writes
;       index.dat there. OUTCOME: "written", or why nothing was written
;       ("no-path-option", "app-name-refused", ...). FOLDER: the data folder,
;       or "" when none was decided.
;
;   ${AdvancedEntrySilentUninstall} APPNAME
;       In the uninstall section: removes index.dat, stale index.dat.*.tmp
;       and the data folder if that leaves it empty (only for a plain folder
;       of a name Configure accepts), then APPNAME's record, and then the
;       DataFolder value only when no application of the vendor remains
;       recorded (nor one installed before the records), with the Quenby and
;       Varnholt keys if that leaves them empty.
;
;   ${AdvancedEntrySilentUninstallLast} APPNAME
;       The same, but removes the DataFolder value whatever is recorded: for
;       the uninstaller that knows it is the vendor's last application.
;       Both work in the 32-bit registry view, where the value was stored,
;       whatever SetRegView says.
;
;   ${AdvancedEntrySilentRemove} APPNAME OUTCOME
;   ${AdvancedEntrySilentUnregisterApplication} APPNAME OUTCOME
;   ${AdvancedEntrySilentUnregisterLastApplication} APPNAME OUTCOME
;   ${AdvancedEntrySilentUnregister} OUTCOME
;       The steps of the uninstall with their outcome words: "removed" (or
;       "data-folder-kept", "data-folder-linked", "app-name-refused", ...);
;       "unregistered" (DataFolder is gone) or "registration-kept" (another
;       application still uses it); "unregistered" for the last one; and
;       Unregister, which deletes the value only, recording nothing.
;
; OUTCOME and FOLDER name variables of yours ($0, $R1, a Var). The macros
; change no other variable and leave the stack as they found it.
;
; makensis finds the plug-in in NSIS's own Plugins\x86-ansi and
; Plugins\x86-unicode folders, or, when the release's folders are kept
; together, in the Plugins folders beside this file's Include folder.

!ifndef ADVANCEDENTRYSILENT_NSH_INCLUDED
!define ADVANCEDENTRYSILENT_NSH_INCLUDED

; A 64-bit installer (Target amd64-unicode) cannot load a 32-bit plug-in.
!if ${NSIS_PTR_SIZE} > 4
  !error "AdvancedEntrySilentNsis is a 32-bit plug-in: build this installer for x86-unicode or x86-ansi, not amd64-unicode"
!endif

!ifndef ADVANCEDENTRYSILENT_NO_PLUGIN_DIR
  !if /FileExists "${__FILEDIR__}/../Plugins/x86-unicode/AdvancedEntrySilentNsis.dll"
    !addplugindir /x86-ansi "${__FILEDIR__}/../Plugins/x86-ansi"
    !addplugindir /x86-unicode "${__FILEDIR__}/../Plugins/x86-unicode"
  !endif
!endif

!macro AdvancedEntrySilentRegister _OUTCOME
  AdvancedEntrySilentNsis::RegisterDataFolder
  Pop ${_OUTCOME}
!macroend
!define AdvancedEntrySilentRegister "!insertmacro AdvancedEntrySilentRegister"

; The arguments go to the plug-in as they are when the call runs: quotes,
; apostrophes and blanks inside a variable's value need no escaping.
!macro AdvancedEntrySilentConfigure _APPNAME _COMMANDLINE _OUTCOME _FOLDER
  AdvancedEntrySilentNsis::Configure "${_APPNAME}" "${_COMMANDLINE}"
  Pop ${_OUTCOME}
  Pop ${_FOLDER}
!macroend
!define AdvancedEntrySilentConfigure "!insertmacro AdvancedEntrySilentConfigure"

!macro AdvancedEntrySilentRemove _APPNAME _OUTCOME
  AdvancedEntrySilentNsis::RemoveConfiguration "${_APPNAME}"
  Pop ${_OUTCOME}
!macroend
!define AdvancedEntrySilentRemove "!insertmacro AdvancedEntrySilentRemove"

!macro AdvancedEntrySilentRegisterApplication _APPNAME _OUTCOME
  AdvancedEntrySilentNsis::RegisterApplication "${_APPNAME}"
  Pop ${_OUTCOME}
!macroend
!define AdvancedEntrySilentRegisterApplication "!insertmacro AdvancedEntrySilentRegisterApplication"

!macro AdvancedEntrySilentUnregisterApplication _APPNAME _OUTCOME
  AdvancedEntrySilentNsis::UnregisterApplication "${_APPNAME}"
  Pop ${_OUTCOME}
!macroend
!define AdvancedEntrySilentUnregisterApplication "!insertmacro AdvancedEntrySilentUnregisterApplication"

!macro AdvancedEntrySilentUnregisterLastApplication _APPNAME _OUTCOME
  AdvancedEntrySilentNsis::UnregisterLastApplication "${_APPNAME}"
  Pop ${_OUTCOME}
!macroend
!define AdvancedEntrySilentUnregisterLastApplication "!insertmacro AdvancedEntrySilentUnregisterLastApplication"

!macro AdvancedEntrySilentUnregister _OUTCOME
  AdvancedEntrySilentNsis::UnregisterDataFolder
  Pop ${_OUTCOME}
!macroend
!define AdvancedEntrySilentUnregister "!insertmacro AdvancedEntrySilentUnregister"

!macro AdvancedEntrySilentUninstall _APPNAME
  AdvancedEntrySilentNsis::RemoveConfiguration "${_APPNAME}"
  ; Each outcome word off the stack, $0 kept as it was.
  Exch $0
  Pop $0
  AdvancedEntrySilentNsis::UnregisterApplication "${_APPNAME}"
  Exch $0
  Pop $0
!macroend
!define AdvancedEntrySilentUninstall "!insertmacro AdvancedEntrySilentUninstall"

!macro AdvancedEntrySilentUninstallLast _APPNAME
  AdvancedEntrySilentNsis::RemoveConfiguration "${_APPNAME}"
  Exch $0
  Pop $0
  ; The key stays with any other values and records it holds.
  AdvancedEntrySilentNsis::UnregisterLastApplication "${_APPNAME}"
  Exch $0
  Pop $0
!macroend
!define AdvancedEntrySilentUninstallLast "!insertmacro AdvancedEntrySilentUninstallLast"

!endif
