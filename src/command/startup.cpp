// Start-up and exit.
#include "command/startup.h"

#include <cstdio>
#include <cstdlib>

#include "platform/terminal.h"

namespace wenx {

int wenx_main(int, char**) {
    platform::platform_init();
    std::printf("Wenx (4.8c)\n");
    platform::platform_exit(0);
}

}  // namespace wenx
