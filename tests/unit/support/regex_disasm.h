// A disassembler for compiled pattern code, so that tests can state the code
// a pattern compiles to as text: items are separated by spaces and
// alternatives by " | ", e.g. 'OPEN 0 STRING 1 "a" STRING* "b" CLOSE 0 END'.
// Sets show each member with its length byte: 'SET 2 {4: STRING 1 "a" END}
// {4: ...}'; classes list their members, runs of three or more as ranges:
// 'CLASS [a-c\]]'.  Anything that is not well-formed code shows as "?n"
// (the byte) and ends that alternative; an alternative that does not start
// right after the END of the one before is marked "<gap>".
#pragma once

#include <string>
#include <vector>

namespace wenx::test {

std::string disassemble(const unsigned char* const* alternatives);
// The bytes from the first alternative's start to the END of the last one.
std::vector<int> code_bytes(const unsigned char* const* alternatives);
// The pattern compiled in the syntax with case-ignore-search as given, into
// the shared pair, disassembled; or the message of the complaint it raised,
// prefixed with "complaint: ".
std::string compile_text(const char* pattern, int regexp, int fold = 0);
// The message of the complaint compiling the pattern raises; "" when it
// compiles.
std::string compile_complaint(const char* pattern, int regexp, int fold = 0);

}  // namespace wenx::test
