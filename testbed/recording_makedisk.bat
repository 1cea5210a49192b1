@echo off
rem Stand-in for the disk-making batch file: records how it was started, then asks its question
rem through Pickey, as the real one does, and records the answer.
SETUP.EXE /RECORD-BATCH %0 %*
set QVP_RESULT=%ERRORLEVEL%
echo Make the installation disks of %2 now?
Pickey /C:YN
if errorlevel 2 goto no
if errorlevel 1 goto yes
echo answer=none>> STANDIN.LOG
goto end
:yes
echo answer=yes>> STANDIN.LOG
goto end
:no
echo answer=no>> STANDIN.LOG
:end
exit %QVP_RESULT%
