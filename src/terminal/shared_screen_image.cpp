// The screen descriptions and the character image, shared by all three programs.
#include "terminal/console.h"
