# The disk-making batch file of the Linux medium (MakeDisk.bat there, run by /bin/sh): asks
# through Pickey whether to make the installation disks, then makes one directory per disk
# beside itself: DISK1 with the setup programs and data1.cab, one more for each further data
# cabinet. The Windows medium's MakeDisk.bat does the same.
#   MakeDisk.bat Drive? TITLE
echo "Installation disks of $2"
echo "Disk 1 takes the setup programs and data1.cab; each further data cabinet takes a disk of its own."
echo "Make the disks in DISK1, DISK2, ... here now? Y: yes, N: no"
./Pickey.exe /C:YN
answer=$?
echo
if [ $answer -ne 1 ]; then
  echo "No disks were made."
  exit 1
fi
# As the batch file: every copy is tried, and the last one that failed is named at the end.
failed=
copy() {
  { mkdir -p "$2" && cp -p "$1" "$2/"; } 2>/dev/null || failed=$1
}
for f in _INST32I.EX_ _ISDEL.EXE _SETUP.DLL _sys1.cab _user1.cab DATA.TAG data1.cab lang.dat layout.bin \
         MakeDisk.bat os.dat Pickey.exe setup.bmp setup.dat SETUP.EXE SETUP.INI setup.lid SETUP.INS; do
  copy "$f" DISK1
done
n=1
for cab in data2.cab data3.cab data4.cab data5.cab data6.cab data7.cab data8.cab data9.cab; do
  [ -f "$cab" ] || continue
  n=$((n + 1))
  copy "$cab" "DISK$n"
done
if [ -n "$failed" ]; then
  echo "The disks are not whole: $failed could not be copied."
  exit 2
fi
echo "Made the disks: DISK1 to DISK$n."
