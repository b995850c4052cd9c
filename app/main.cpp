#include "app/main_menu.h"

int main() { return run_main_menu(); }
