# Stand-in for the disk-making batch file, run by /bin/sh on Linux: records its command line and
# directory through the engine stand-in beside it.
./SETUP.EXE /RECORD-BATCH "$0" "$@"
exit $?
