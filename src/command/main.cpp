// The program's entry: everything happens in wenx_main.
#include "command/startup.h"

int main(int argc, char** argv) { return wenx::wenx_main(argc, argv); }
