; The steps an installation takes, as NSIS macros. Each reports what it called and what came back,
; in the installer's details and in SETUP.LOG beside SETUP.EXE, line for line as the stand-in
; engine of the Linux medium reports them. The setup library is loaded by file name from where
; its cabinet was unpacked, and every export is called through the System plug-in: by plain
; name, with the standard calling convention.
!include "LogicLib.nsh"

Var Found

!macro QvpReport TEXT
  DetailPrint `${TEXT}`
  ClearErrors
  FileOpen $9 "$EXEDIR\SETUP.LOG" a
  ${IfNot} ${Errors}
    FileSeek $9 0 END
    FileWrite $9 `${TEXT}$\r$\n`
    FileClose $9
  ${EndIf}
!macroend

; Stops with a message (shown unless silent) and an exit code.
!macro QvpStop CODE MESSAGE
  !insertmacro QvpReport `Setup stopped: ${MESSAGE}`
  MessageBox MB_OK|MB_ICONSTOP `${MESSAGE}` /SD IDOK
  SetErrorLevel ${CODE}
  Quit
!macroend

!macro QvpBegin
  SetDetailsPrint both
  InitPluginsDir
  File "/oname=$PLUGINSDIR\QvCab.exe" "${QVP_CABINET_TOOL}"
  !insertmacro QvpReport `${QVP_TITLE}`
  ; A module of the package already in this process, for tests of the running check.
  ReadEnvStr $0 QVP_ENGINE_PRELOAD
  ${If} $0 != ""
    System::Call 'kernel32::LoadLibraryA(t r0) i .r1'
  ${EndIf}
!macroend

!macro QvpCheckCabinet CABINET
  nsExec::ExecToStack `"$PLUGINSDIR\QvCab.exe" check "$EXEDIR\${CABINET}"`
  Pop $0
  Pop $1
  !insertmacro QvpReport `check ${CABINET}: $1`
  ${If} $0 != 0
    !insertmacro QvpStop 2 `the cabinet ${CABINET} on the installation medium is $1. Nothing on this computer has been changed.`
  ${EndIf}
!macroend

!macro QvpLoadLibrary CABINET
  nsExec::ExecToStack `"$PLUGINSDIR\QvCab.exe" unpack "$EXEDIR\${CABINET}" "$PLUGINSDIR"`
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

!macro QvpTryDirectory DIR
  ${If} $Found == ""
    System::Call '$PLUGINSDIR\${QVP_LIBRARY}::IsQuorvexInDirectory(t "${DIR}") i .r0'
    !insertmacro QvpReport `IsQuorvexInDirectory("${DIR}") = $0`
    ${If} $0 != 0
      StrCpy $Found "${DIR}"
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
  !insertmacro QvpReport `installation directory: $Found`
!macroend

!macro QvpUnpack CABINET
  CreateDirectory "$INSTDIR"
  DetailPrint `Unpacking ${CABINET} into $INSTDIR`
  nsExec::ExecToStack `"$PLUGINSDIR\QvCab.exe" unpack "$EXEDIR\${CABINET}" "$INSTDIR"`
  Pop $0
  Pop $1
  ${If} $0 != 0
    !insertmacro QvpStop 3 `unpacking ${CABINET}: $1.`
  ${EndIf}
  !insertmacro QvpReport `unpack ${CABINET}: $1`
!macroend

!macro QvpUpdateSettings
  System::Call '$PLUGINSDIR\${QVP_LIBRARY}::DoUpdate(t "$WINDIR") i .r0'
  !insertmacro QvpReport `DoUpdate("$WINDIR") = $0`
!macroend

!macro QvpRestoreInfo REGISTER
  System::Call '$PLUGINSDIR\${QVP_LIBRARY}::DoRestoreInfo(t "$EXEDIR", t "$INSTDIR", i ${REGISTER}) i .r0'
  !insertmacro QvpReport `DoRestoreInfo("$EXEDIR", "$INSTDIR", ${REGISTER}) = $0`
!macroend

!macro QvpFinish
  !insertmacro QvpReport `Setup has finished.`
!macroend
