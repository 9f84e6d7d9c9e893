// The records that keys run: commands, variables and macros all begin with a
// type word and a name, so that a keymap slot can point to any of them.
#pragma once

#include <cstdint>

namespace wenx {

enum RecordKind : std::uint16_t {
    record_command = 1,
    record_variable = 2,
    record_macro = 3,
    record_kind_mask = 0x07,
    record_major_mode = 0x08,  // the mode number in the high byte
    record_minor_mode = 0x10,  // the minor-mode bit in the high byte
};

struct Record {
    std::uint16_t type = 0;
    const char* name = nullptr;
};

// The record being executed: set by execute_command before anything else and
// left in place afterwards.  The formatter's %f names it.
extern const Record* current_command;

}  // namespace wenx
