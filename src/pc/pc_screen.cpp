// The PC video and screen bodies of wenx-pc.
#include "terminal/console.h"
