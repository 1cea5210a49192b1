# Stand-in for the disk-making batch file, run by /bin/sh on Linux: records how it was started
# through the engine stand-in beside it, then asks its question through Pickey, as the real one
# does, and records the answer.
./SETUP.EXE /RECORD-BATCH "$0" "$@"
result=$?
echo "Make the installation disks of $2 now?"
./Pickey.exe /C:YN
case $? in
  1) answer=yes ;;
  2) answer=no ;;
  *) answer=none ;;
esac
echo "answer=$answer" >> STANDIN.LOG
exit $result
