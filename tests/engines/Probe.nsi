; A silent installer that makes one Configure call and writes what it pushed
; to probe.txt beside itself, in UTF-16LE (Unicode) or the ANSI code page:
; the outcome word, then the data folder, one per line. scripts/test-nsis.sh builds it once per case:
;   makensis [-DUNICODE_INSTALLER] -DAPP_FILE=names.nsh -DOUTFILE=probe.exe Probe.nsi
; APP_FILE defines APP_NAME (a UTF-8 file with a byte order mark, so that a
; Unicode build reads any name from it).

!ifdef UNICODE_INSTALLER
  Unicode true
!else
  Unicode false
!endif
!include "${APP_FILE}"
!include AdvancedEntrySilent.nsh

Name "AdvancedEntrySilent probe"
OutFile "${OUTFILE}"
RequestExecutionLevel admin
SilentInstall silent

Section
  ${AdvancedEntrySilentConfigure} "${APP_NAME}" $CMDLINE $0 $1
  FileOpen $2 "$EXEDIR\probe.txt" w
!ifdef UNICODE_INSTALLER
  FileWriteUTF16LE $2 "$0$\r$\n$1$\r$\n"
!else
  FileWrite $2 "$0$\r$\n$1$\r$\n"
!endif
  FileClose $2
SectionEnd
