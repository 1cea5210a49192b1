@echo off
rem Stand-in for the disk-making batch file: records its command line and directory.
SETUP.EXE /RECORD-BATCH %0 %*
exit %ERRORLEVEL%
