@echo off
rem The disk-making batch file of the Windows medium: asks through Pickey whether to make the
rem installation disks, then makes one directory per disk beside itself: DISK1 with the setup
rem programs and data1.cab, one more for each further data cabinet. The Linux medium's
rem MakeDisk.bat does the same.
rem   MakeDisk.bat Drive? TITLE
echo Installation disks of %2
echo Disk 1 takes the setup programs and data1.cab; each further data cabinet takes a disk of its own.
echo Make the disks in DISK1, DISK2, ... here now? Y: yes, N: no
Pickey /C:YN
set answer=%ERRORLEVEL%
echo.
if not "%answer%"=="1" goto none
if not exist DISK1 mkdir DISK1
set failed=
for %%f in (_INST32I.EX_ _ISDEL.EXE _SETUP.DLL _sys1.cab _user1.cab DATA.TAG data1.cab lang.dat layout.bin MakeDisk.bat os.dat Pickey.exe setup.bmp setup.dat SETUP.EXE SETUP.INI setup.lid SETUP.INS) do call :copy %%f DISK1
set n=1
for %%c in (data2.cab data3.cab data4.cab data5.cab data6.cab data7.cab data8.cab data9.cab) do if exist %%c call :disk %%c
if defined failed goto failed
echo Made the disks: DISK1 to DISK%n%.
exit /b 0
:disk
set /a n=n+1
if not exist DISK%n% mkdir DISK%n%
call :copy %1 DISK%n%
goto :eof
:copy
copy /y %1 %2 >nul
if errorlevel 1 set failed=%1
goto :eof
:failed
echo The disks are not whole: %failed% could not be copied.
exit /b 2
:none
echo No disks were made.
exit /b 1
