; A silent installer that calls Configure 1,200 times in one section, as an
; installer that configures many applications does. NSIS loads and frees the
; plug-in on every call; a load that kept a TLS index ended such an
; installer before 1,088 calls. Writes how many calls said "written" to
; calls.txt beside itself. scripts/test-nsis.sh builds and runs it:
;   makensis [-DUNICODE_INSTALLER] -DOUTFILE=many.exe ManyCalls.nsi

!ifdef UNICODE_INSTALLER
  Unicode true
!else
  Unicode false
!endif
!include AdvancedEntrySilent.nsh

Name "AdvancedEntrySilent many calls"
OutFile "${OUTFILE}"
RequestExecutionLevel admin
SilentInstall silent

Section
  StrCpy $3 0  ; calls made
  StrCpy $4 0  ; calls that wrote index.dat
  loop:
    ${AdvancedEntrySilentConfigure} "Many Calls" "setup.exe path=D:\Material" $0 $1
    IntOp $3 $3 + 1
    StrCmp $0 "written" 0 +2
      IntOp $4 $4 + 1
    IntCmp $3 1200 done loop loop
  done:
  FileOpen $2 "$EXEDIR\calls.txt" w
  FileWrite $2 "$4$\r$\n"
  FileClose $2
SectionEnd
