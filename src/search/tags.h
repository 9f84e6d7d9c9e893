// Tags: definitions looked up in a sorted tag file and their files visited.
//
// A tag file is a text file of lines "tag<TAB>file<TAB>/pattern/" (or
// "?pattern?"), sorted by the bytes of the tag.  The lookup reads it directly:
// a binary search over byte offsets for a file of 512 bytes or more, then a
// line-by-line scan; only a candidate line is matched against the regular
// expression that splits it.
//
// This concern keeps these invariants: the tag file is open only during a
// lookup and is closed on every way out of it; every probe of the binary
// search narrows the range, so a lookup always ends; a lookup that fails
// leaves the point, the buffers and the mark ring as they were; tags are
// never cut to fit: a longer one is refused.
#pragma once

#include "store/text.h"

namespace wenx {

// A tag holds at most 127 characters.
inline constexpr int tag_size = 128;
// The search pattern of a tag line: at most 99 characters.
inline constexpr int tag_pattern_size = 100;

// The variable `tag-file`: the default tag file, "tags".
extern char tag_file[path_storage_size];

// Looks tag up in the tag file named tag_file_name.  1 when it was found,
// with its search pattern in pattern_out (tag_pattern_size bytes) and its
// file name in file_out (path_storage_size bytes); 0 with a message shown
// ("Couldn't open ..." or "Can't find tag ...").  A candidate line that does
// not split complains "I thought I saw it!"; a field that does not fit
// complains "[line too long]".
int lookup_tag(char* pattern_out, char* file_out, const char* tag, const char* tag_file_name);

// Looks a tag up in the tag file (the default tag file when use_default,
// else one asked for) and visits its file at the definition; the point is
// pushed on the mark ring first.  Start-up's "-t" option calls it.
void find_tag(const char* tag, int use_default);

}  // namespace wenx
