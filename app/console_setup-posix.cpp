#include "app/console_setup.h"

// A POSIX terminal shows whatever bytes it gets; a UTF-8 one is given Shift_JIS through luit by
// the start script, so nothing needs changing here.
void prepare_console() {}
void restore_console() {}
