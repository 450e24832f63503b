; AdvancedEntrySilent.nsh: the AdvancedEntrySilentNsis plug-in's calls as
; macros, for ANSI and Unicode installers (x86-ansi, x86-unicode).
;
;   !include AdvancedEntrySilent.nsh
;
;   ${AdvancedEntrySilentRegister} OUTCOME
;       Stores the machine's common documents folder as DataFolder under
;       HKLM\SOFTWARE\Varnholt\Quenby. OUTCOME: "stored", or why not.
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
;       of a name Configure accepts). The DataFolder value stays: the
;       vendor's other applications share it.
;
;   ${AdvancedEntrySilentUninstallLast} APPNAME
;       The same, and then removes the DataFolder value: for the uninstaller
;       of the vendor's last application. The value is removed in the 32-bit
;       registry view, where it was stored, whatever SetRegView says.
;
;   ${AdvancedEntrySilentRemove} APPNAME OUTCOME
;   ${AdvancedEntrySilentUnregister} OUTCOME
;       The two steps of the uninstall with their outcome words: "removed"
;       (or "data-folder-kept", "data-folder-linked", "app-name-refused", ...)
;       and "unregistered" (or "key-not-writable").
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

!macro AdvancedEntrySilentUnregister _OUTCOME
  AdvancedEntrySilentNsis::UnregisterDataFolder
  Pop ${_OUTCOME}
!macroend
!define AdvancedEntrySilentUnregister "!insertmacro AdvancedEntrySilentUnregister"

!macro AdvancedEntrySilentUninstall _APPNAME
  AdvancedEntrySilentNsis::RemoveConfiguration "${_APPNAME}"
  ; The outcome word off the stack, $0 kept as it was.
  Exch $0
  Pop $0
!macroend
!define AdvancedEntrySilentUninstall "!insertmacro AdvancedEntrySilentUninstall"

!macro AdvancedEntrySilentUninstallLast _APPNAME
  !insertmacro AdvancedEntrySilentUninstall "${_APPNAME}"
  ; The value only: the key stays with any other values it holds.
  AdvancedEntrySilentNsis::UnregisterDataFolder
  Exch $0
  Pop $0
!macroend
!define AdvancedEntrySilentUninstallLast "!insertmacro AdvancedEntrySilentUninstallLast"

!endif
