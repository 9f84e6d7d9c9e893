// Faults of the file services, injected by tests.
//
// A test arms a fault, and the n-th call of one kind from then on fails with
// the error number given, as a failing disk, a full file system or a file-size
// limit makes it fail: nothing is done, -1 is returned and last_error() (and
// errno) hold the error.  That lets a test fail every call a save or a read
// makes, one at a time, on a machine whose disks work.
//
// What counts as a call of each kind:
//   open    dos_open, dos_create, dos_create_new and dos_make_temp on a file
//           (the device names CON and NUL are never faulted);
//   read    dos_read;
//   write   dos_write (nothing is written);
//   rename  dos_rename;
//   link    dos_link;
//   fsync   dos_commit;
//   close   dos_close: the handle is closed all the same, as Linux closes a
//           descriptor whose close reports a delayed write error.
//
// Nothing here is used by the editor itself; with no fault armed every call
// goes through untouched.
#pragma once

#include <string>

namespace platform {

enum class FileCall : int { open, read, write, rename, link, fsync, close };

struct FileFault {
    FileCall call = FileCall::write;
    // The n-th matching call from arming fails, 1 being the next one; 0 never
    // fails and only counts the calls (see file_fault_seen).
    int nth = 1;
    int error = 0;
    // Every matching call from the n-th on fails too, as on a full file system.
    bool persistent = false;
    // Only calls on files below this directory (a Linux path, absolute) match;
    // empty: calls on any file.  A handle's file is the one it has open now.
    std::string below;
};

// Arms a fault beside those already armed; each counts its own calls.  The
// result names it for file_fault_seen and file_fault_failed.
int inject_file_fault(const FileFault& fault);
// The calls the fault has matched so far, failed or not.
int file_fault_seen(int fault);
// The calls the fault has failed so far.
int file_fault_failed(int fault);
// Disarms every fault.
void clear_file_faults();

}  // namespace platform
