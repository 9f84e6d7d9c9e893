// Tags: definitions looked up in a sorted tag file and their files visited.
#pragma once

namespace wenx {

// Looks a tag up in the tag file (the default tag file when use_default) and
// visits the file at the definition.
void find_tag(const char* tag, int use_default);

}  // namespace wenx
