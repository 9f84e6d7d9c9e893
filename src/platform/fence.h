// A fence around the machine, for test programs that let random or hostile
// input drive the editor: the drive's root and the programs a child may be.
//
// While the fence is up, drive C:'s root ("c:/", the Linux root "/") is a
// directory the test chose, so that every name the editor hands this layer
// (typed at a prompt, in an init file's `if`, in `shell`) lands inside it:
//  - an absolute name is taken from the fence's root, a relative one from the
//    working directory, which is always inside the root;
//  - ".." climbs no higher than the root;
//  - a name that reaches a file outside the root through a symbolic link is
//    refused (EACCES), whether the link is the last component or one on the
//    way;
//  - only the listed programs can be started; any other spawn fails as a
//    missing program does (ENOENT), the command interpreter and programs
//    found along PATH included.
// Every call of this layer that takes a name (open, create, stat, access,
// remove, rename, link, chmod, the working directory, find-first, the
// temporary files, spawn) resolves it through paths.h, where the fence is
// applied; none reaches the file system around it.  Environment variables
// play no part in it.
//
// The editor's own programs never raise the fence.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Raises the fence.  root is an existing directory and each program an
// existing file, as Linux paths; both are taken as their real paths.  The
// working directory moves to the root unless it is inside it already.
// Returns false, with last_error() set and nothing changed, when the root or
// a program cannot be found.
bool fence_enter(const std::string& root, const std::vector<std::string>& programs);
// Takes the fence down; the working directory stays where it is.
void fence_leave();
bool fence_active();
// The fence's root as a real Linux path; empty when the fence is down.
const std::string& fence_root();

}  // namespace platform
