// The Windows file system is written when the program is ported there; this build is POSIX.
