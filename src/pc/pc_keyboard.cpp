// The PC keyboard bodies of wenx-pc.
#include "terminal/console.h"
