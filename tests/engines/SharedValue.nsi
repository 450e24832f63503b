; A silent installer that runs the uninstall macros on what its own install
; made, for scripts/test-nsis.sh: the shared DataFolder value must survive
; ${AdvancedEntrySilentUninstall} and go with ${AdvancedEntrySilentUninstallLast}
; from the 32-bit view, although the script chose the 64-bit one. Writes one
; line per step to shared.txt beside itself (UTF-16LE):
;   register <word>, uninstall <DataFolder after it> <$3 after it>,
;   remove <word>, uninstall-last <DataFolder after it>, unregister <word>
;   makensis -DOUTFILE=shared.exe SharedValue.nsi
Unicode true
!include AdvancedEntrySilent.nsh

Name "AdvancedEntrySilent shared value"
OutFile "${OUTFILE}"
RequestExecutionLevel admin
SilentInstall silent

!define APP "Shared Value"
!define KEY "SOFTWARE\Varnholt\Quenby"

Section
  FileOpen $9 "$EXEDIR\shared.txt" w
  ${AdvancedEntrySilentRegister} $0
  FileWriteUTF16LE $9 "register $0$\r$\n"

  ${AdvancedEntrySilentConfigure} "${APP}" $CMDLINE $0 $1
  StrCpy $3 "untouched"
  ${AdvancedEntrySilentUninstall} "${APP}"
  ReadRegStr $4 HKLM "${KEY}" "DataFolder"
  FileWriteUTF16LE $9 "uninstall $4 $3$\r$\n"

  ${AdvancedEntrySilentConfigure} "${APP}" $CMDLINE $0 $1
  ${AdvancedEntrySilentRemove} "${APP}" $0
  FileWriteUTF16LE $9 "remove $0$\r$\n"

  ${AdvancedEntrySilentConfigure} "${APP}" $CMDLINE $0 $1
  SetRegView 64
  ${AdvancedEntrySilentUninstallLast} "${APP}"
  SetRegView 32
  ReadRegStr $4 HKLM "${KEY}" "DataFolder"
  FileWriteUTF16LE $9 "uninstall-last $4$\r$\n"

  ${AdvancedEntrySilentUnregister} $0
  FileWriteUTF16LE $9 "unregister $0$\r$\n"
  FileClose $9
SectionEnd
