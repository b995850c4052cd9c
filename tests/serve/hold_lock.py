"""Holds the lock matchup takes on a log, as another copy of matchup in the middle of a record
would: the one byte far past any real log's end (log/file.h), locked until a line comes on
standard input or it ends. Says "held" on standard output once it holds it.

    hold_lock.py LOG
"""
import fcntl
import os
import sys

LOCK_OFFSET = 0x7FFFFFFF << 32

fd = os.open(sys.argv[1], os.O_RDWR | os.O_CREAT, 0o666)
# A POSIX record lock: the Linux build's lock of the open file description and the Windows
# build's LockFileEx under Wine both meet it.
fcntl.lockf(fd, fcntl.LOCK_EX | fcntl.LOCK_NB, 1, LOCK_OFFSET, os.SEEK_SET)
print("held", flush=True)
sys.stdin.readline()
