// Tags: definitions looked up in a sorted tag file and their files visited.
#pragma once

#include "store/util.h"

namespace wenx {

// The variable `tag-file`: the default tag file, "tags".
extern char tag_file[path_storage_size];

// Looks a tag up in the tag file (the default tag file when use_default) and
// visits the file at the definition.
void find_tag(const char* tag, int use_default);

}  // namespace wenx
