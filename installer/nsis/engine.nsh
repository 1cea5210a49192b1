; The steps an installation takes, as NSIS macros. Each reports what it called and what came back,
; in the installer's details and in SETUP.LOG beside SETUP.EXE, line for line as the
; engine of the Linux medium reports them. The setup library is loaded by file name from where
; its cabinet was unpacked, and every export is called through the System plug-in: by plain
; name, with the standard calling convention.
!include "LogicLib.nsh"

Var Found
; The installation directory as one argument of a command line: a drive's root ("D:\") gets its
; backslash doubled, which would otherwise escape the closing quote.
Var DirArgument

; The log is replaced whole, each time: the line goes to a copy made anew beside it, which then
; takes its name in one step (MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH). Another name of
; SETUP.LOG (a hard link to a user's file) is never written, and a process killed meanwhile leaves
; the log as it was before the line. A copy that cannot be made anew keeps no line.
!macro QvpReport TEXT
  DetailPrint `${TEXT}`
  Delete "$EXEDIR\SETUP.LOG.NEW"
  ${IfNot} ${FileExists} "$EXEDIR\SETUP.LOG.NEW"
    ; An earlier log that cannot be copied is kept as it is, and gets no line.
    StrCpy $8 1
    ${If} ${FileExists} "$EXEDIR\SETUP.LOG"
      System::Call 'kernel32::CopyFileA(t "$EXEDIR\SETUP.LOG", t "$EXEDIR\SETUP.LOG.NEW", i 1) i .r8'
    ${EndIf}
    ClearErrors
    ${If} $8 != 0
      FileOpen $9 "$EXEDIR\SETUP.LOG.NEW" a
    ${EndIf}
    ${IfNot} ${Errors}
    ${AndIf} $8 != 0
      FileSeek $9 0 END
      FileWrite $9 `${TEXT}$\r$\n`
      System::Call 'kernel32::FlushFileBuffers(p r9)'
      FileClose $9
      System::Call 'kernel32::MoveFileExA(t "$EXEDIR\SETUP.LOG.NEW", t "$EXEDIR\SETUP.LOG", i 9) i'
    ${EndIf}
  ${EndIf}
!macroend

; The library is let go before the end, so that NSIS can remove the directory it unpacked it
; into: every reference to it (this script's and the System plug-in's) is released.
!macro QvpUnloadLibrary
  ${For} $4 1 16
    System::Call 'kernel32::GetModuleHandleA(t "$PLUGINSDIR\${QVP_LIBRARY}.DLL") i .r3'
    ${If} $3 == 0
      ${Break}
    ${EndIf}
    System::Call 'kernel32::FreeLibrary(i r3)'
  ${Next}
!macroend

; Stops with a message (shown unless silent) and an exit code.
!macro QvpStop CODE MESSAGE
  !insertmacro QvpUnloadLibrary
  !insertmacro QvpReport `Setup stopped: ${MESSAGE}`
  MessageBox MB_OK|MB_ICONSTOP `${MESSAGE}` /SD IDOK
  SetErrorLevel ${CODE}
  Quit
!macroend

!macro QvpBegin
  SetDetailsPrint both
  InitPluginsDir
  ; Marked from its first moment, so that a later run can tell it was this installer's.
  FileOpen $9 "$PLUGINSDIR\QVPSETUP.OWN" w
  FileWrite $9 `A work directory of Quorvex Setup: a later Setup removes it.$\r$\n`
  FileClose $9
  File "/oname=$PLUGINSDIR\QvCab.exe" "${QVP_CABINET_TOOL}"
  ; The setup script on the medium says what each cabinet must hold: without it, nothing is done.
  ; Read once, as the Linux engine reads it: the copy serves every later check.
  nsExec::ExecToStack `"$PLUGINSDIR\QvCab.exe" script "$EXEDIR\SETUP.INS"`
  Pop $0
  Pop $1
  ${If} $0 != 0
    !insertmacro QvpStop 2 `SETUP.INS: $1. Nothing on this computer has been changed.`
  ${EndIf}
  CopyFiles /SILENT "$EXEDIR\SETUP.INS" "$PLUGINSDIR\SETUP.INS"
  !insertmacro QvpReport `${QVP_TITLE}`
  ; One Setup at a time on a machine: a named mutex, which the system releases however this
  ; process ends (183: it exists already).
  System::Call 'kernel32::CreateMutexA(i 0, i 0, t "QuorvexSetupEngine") i .r1 ?e'
  Pop $0
  ${If} $0 == 183
    !insertmacro QvpStop 1 `another Setup is running on this computer. Nothing on this computer has been changed.`
  ${EndIf}
  ; The work directories that killed runs of this installer left, known by the marker each puts
  ; in its own: with the mutex held, none of them is in use.
  nsExec::ExecToStack `"$PLUGINSDIR\QvCab.exe" leftovers "$TEMP" "$PLUGINSDIR"`
  Pop $0
  Pop $1
!ifdef QVP_TEST_HOOKS
  ; A module of the package already in this process, for tests of the running check. Only the
  ; installer built for the tests has this.
  ReadEnvStr $0 QVP_ENGINE_PRELOAD
  ${If} $0 != ""
    System::Call 'kernel32::LoadLibraryA(t r0) i .r1'
  ${EndIf}
!endif
!macroend

!macro QvpCheckCabinet CABINET
  ; Whole, and holding what the setup script lists for it: no more, no less.
  nsExec::ExecToStack `"$PLUGINSDIR\QvCab.exe" check "$EXEDIR\${CABINET}" "$PLUGINSDIR\SETUP.INS"`
  Pop $0
  Pop $1
  !insertmacro QvpReport `check ${CABINET}: $1`
  ${If} $0 != 0
    !insertmacro QvpStop 2 `the cabinet ${CABINET} on the installation medium is $1. Nothing on this computer has been changed.`
  ${EndIf}
!macroend

!macro QvpLoadLibrary CABINET
  nsExec::ExecToStack `"$PLUGINSDIR\QvCab.exe" unpack "$EXEDIR\${CABINET}" "$PLUGINSDIR" "$PLUGINSDIR\SETUP.INS"`
  Pop $0
  Pop $1
  ${If} $0 != 0
    !insertmacro QvpStop 3 `$1. Nothing on this computer has been changed.`
  ${EndIf}
  ; By file name; every export must be there under its plain name before anything is called.
  System::Call 'kernel32::LoadLibraryA(t "$PLUGINSDIR\${QVP_LIBRARY}") i .r2'
  ${If} $2 == 0
    !insertmacro QvpStop 3 `cannot load $PLUGINSDIR\${QVP_LIBRARY}.DLL. Nothing on this computer has been changed.`
  ${EndIf}
  !insertmacro QvpNeedExport FindQuorvex
  !insertmacro QvpNeedExport IsQuorvexInDirectory
  !insertmacro QvpNeedExport IsQuorvexRunning
  !insertmacro QvpNeedExport GetString
  !insertmacro QvpNeedExport DoUpdate
  !insertmacro QvpNeedExport DoRestoreInfo
  !insertmacro QvpNeedExport ExamineQuorvexDirectory
  !insertmacro QvpNeedExport LastStepIncomplete
  !insertmacro QvpReport `load ${QVP_LIBRARY}: bound by plain name`
!macroend

!macro QvpNeedExport NAME
  System::Call 'kernel32::GetProcAddress(i r2, m "${NAME}") i .r3'
  ${If} $3 == 0
    !insertmacro QvpStop 3 `$PLUGINSDIR\${QVP_LIBRARY}.DLL lacks an export. Nothing on this computer has been changed.`
  ${EndIf}
!macroend

; GetString into $1: its result in $0, the text in $1.
!macro QvpGetString ID
  System::Call '$PLUGINSDIR\${QVP_LIBRARY}::GetString(i ${ID}, t .r1) i .r0'
!macroend

!macro QvpShowString ID
  !insertmacro QvpGetString ${ID}
  !insertmacro QvpReport `GetString(${ID}) = $0`
  DetailPrint `$1`
!macroend

!macro QvpRefuseIfRunning ID
  System::Call '$PLUGINSDIR\${QVP_LIBRARY}::IsQuorvexRunning() i .r0'
  !insertmacro QvpReport `IsQuorvexRunning() = $0`
  ${If} $0 != 0
    !insertmacro QvpGetString ${ID}
    !insertmacro QvpReport `GetString(${ID}) = $0`
    ${If} $1 == ""
      StrCpy $1 "the package is running."
    ${EndIf}
    !insertmacro QvpStop 1 `$1`
  ${EndIf}
!macroend

!macro QvpFindInstallation
  StrCpy $Found ""
  System::Call '$PLUGINSDIR\${QVP_LIBRARY}::FindQuorvex(t .r1) i .r0'
  ${If} $0 != 0
    !insertmacro QvpReport `FindQuorvex() = $0 "$1"`
    StrCpy $Found $1
  ${Else}
    !insertmacro QvpReport `FindQuorvex() = $0`
  ${EndIf}
!macroend

; "Not found" is not "nothing there": a new installation beside one that could not be confirmed
; would leave two.
!macro QvpTryDirectory DIR
  ${If} $Found == ""
    System::Call '$PLUGINSDIR\${QVP_LIBRARY}::IsQuorvexInDirectory(t "${DIR}") i .r0'
    !insertmacro QvpReport `IsQuorvexInDirectory("${DIR}") = $0`
    ${If} $0 != 0
      StrCpy $Found "${DIR}"
    ${Else}
      System::Call '$PLUGINSDIR\${QVP_LIBRARY}::ExamineQuorvexDirectory(t "${DIR}") i .r0'
      !insertmacro QvpReport `ExamineQuorvexDirectory("${DIR}") = $0`
      ${If} $0 == 1
        StrCpy $Found "${DIR}"
      ${ElseIf} $0 == 2
        !insertmacro QvpStop 3 `${DIR} holds programs of the package, but QV400.INI does not name an installation there: Setup cannot tell what to upgrade. Nothing on this computer has been changed.`
      ${ElseIf} $0 != 0
        !insertmacro QvpStop 3 `cannot look into ${DIR}\BIN. Nothing on this computer has been changed.`
      ${EndIf}
    ${EndIf}
  ${EndIf}
!macroend

; One spelling, as both engines give it: no trailing backslash but on a drive's root.
!macro QvpInstallationFound DEFAULT
  ${If} $Found == ""
    StrCpy $Found "${DEFAULT}"
    !insertmacro QvpReport `no installation found: a new one`
  ${EndIf}
  StrLen $2 $Found
  StrCpy $3 $Found "" -1
  ${If} $2 > 3
  ${AndIf} $3 == "\"
    StrCpy $Found $Found -1
  ${EndIf}
  StrCpy $INSTDIR $Found
  StrCpy $DirArgument $Found
  StrCpy $3 $Found "" -1
  ${If} $3 == "\"
    StrCpy $DirArgument "$Found\"
  ${EndIf}
  !insertmacro QvpReport `installation directory: $Found`
!macroend

; Every file's place first: nothing is written unless all of them can be.
!macro QvpCheckTargets CABINETS
  nsExec::ExecToStack `"$PLUGINSDIR\QvCab.exe" targets "$DirArgument" ${CABINETS}`
  Pop $0
  Pop $1
  !insertmacro QvpReport `targets in $INSTDIR: $1`
  ${If} $0 != 0
    !insertmacro QvpStop 3 `cannot install in $INSTDIR: $1. Nothing on this computer has been changed.`
  ${EndIf}
!macroend

; Checked again just before: a cabinet changed since the first check is told before any of its
; files is written.
!macro QvpUnpack CABINET
  DetailPrint `Unpacking ${CABINET} into $INSTDIR`
  nsExec::ExecToStack `"$PLUGINSDIR\QvCab.exe" unpack "$EXEDIR\${CABINET}" "$DirArgument" "$PLUGINSDIR\SETUP.INS"`
  Pop $0
  Pop $1
  ${If} $0 != 0
    !insertmacro QvpStop 3 `unpacking ${CABINET}: $1. The installation in $INSTDIR is incomplete: start Setup again.`
  ${EndIf}
  !insertmacro QvpReport `unpack ${CABINET}: $1`
!macroend

; DoUpdate and DoRestoreInfo give 0 whatever happens: LastStepIncomplete tells whether the step
; left a change undone, into $0.
!macro QvpLastStepIncomplete
  System::Call '$PLUGINSDIR\${QVP_LIBRARY}::LastStepIncomplete() i .r0'
  !insertmacro QvpReport `LastStepIncomplete() = $0`
!macroend

!macro QvpUpdateSettings
  System::Call '$PLUGINSDIR\${QVP_LIBRARY}::DoUpdate(t "$WINDIR") i .r0'
  !insertmacro QvpReport `DoUpdate("$WINDIR") = $0`
  !insertmacro QvpLastStepIncomplete
  ${If} $0 != 0
    !insertmacro QvpStop 3 `not every setting reached QV400.INI. The installation in $INSTDIR is incomplete: start Setup again.`
  ${EndIf}
!macroend

!macro QvpRestoreInfo REGISTER
  System::Call '$PLUGINSDIR\${QVP_LIBRARY}::DoRestoreInfo(t "$EXEDIR", t "$INSTDIR", i ${REGISTER}) i .r0'
  !insertmacro QvpReport `DoRestoreInfo("$EXEDIR", "$INSTDIR", ${REGISTER}) = $0`
  !insertmacro QvpLastStepIncomplete
  ${If} $0 != 0
    !insertmacro QvpStop 3 `the older versions could not all be retired. The installation in $INSTDIR is incomplete: start Setup again.`
  ${EndIf}
!macroend

!macro QvpFinish
  !insertmacro QvpUnloadLibrary
  !insertmacro QvpReport `Setup has finished.`
!macroend
