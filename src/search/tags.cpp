// Tags: definitions looked up in a sorted tag file and their files visited.
#include "search/tags.h"

#include "store/errors.h"

namespace wenx {

char tag_file[path_storage_size] = "tags";

void find_tag(const char*, int) { complain("[Tags are not built yet]"); }

}  // namespace wenx
