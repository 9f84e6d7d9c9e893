// The colours of wenx-pc.
//
// Until the colours are built, everything is written in the adapter's
// default attribute: both choices leave it as it is.
#include "pc/pc_colors.h"

namespace wenx {

void normal_colors() {}

void mode_line_colors() {}

}  // namespace wenx
