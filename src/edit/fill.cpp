// Paragraphs and filling.  The fill engine is not built yet: filling leaves
// the text as it is.  The margins it reads live here.
#include "edit/fill.h"

namespace wenx {

int right_margin = 78;
int left_margin = 0;

void fill_text(Line* /*line1*/, int /*char1*/, Line* /*line2*/, int /*char2*/, int /*squeeze*/,
               int /*indent*/) {}

}  // namespace wenx
