// Holds a file open for reading as a Windows program reading it may: sharing reading and writing
// but not deletion, so that no rename can replace the file meanwhile. Says "held" once it holds
// it, and lets go when its standard input ends.
//   hold_open.exe FILE
#include <stdio.h>
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  const HANDLE file = CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return 1;
  puts("held");
  fflush(stdout);
  char byte;
  while (fread(&byte, 1, 1, stdin) == 1) {
  }
  CloseHandle(file);
  return 0;
}
