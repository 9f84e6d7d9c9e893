// The file reader under random input: line ends (LF, CR LF, lone CRs), NUL
// bytes, long lines and a missing last line end.  An input is a flags byte
// and the file's bytes.  Flag 4 inserts the file (insert-file) into a buffer
// of two lines at an index the high bits choose; otherwise visit-file reads
// it into a buffer of its own, and the buffer is written back: with flag 2 by
// save-file over the file itself with make-backup-files on, else by
// write-file to a new file; flag 1 turns files-should-end-with-newline off.
// Whatever the input, nothing may crash or read the keyboard and the store
// stays sound.
//
// The round trip covers files without NUL bytes whose lines (their text
// without the line end) hold at most 510 characters, which the reader reads
// whole: the file written must be the file read by the CR LF rule (each line
// end, LF or CR LF, written as CR LF; a lone CR kept; a final line end added
// when files-should-end-with-newline is on), and a backup holds the old
// bytes.  A file with a NUL byte or a line over 511 characters is not read
// whole, so save-file asks before it writes over it; the question, answered
// by the end of the init-file line, is refused and the file stays as it was.
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "command/variables.h"
#include "files/file_io.h"
#include "store/buffer.h"
#include "fuzz/support/fuzz_session.h"
#include "store/point.h"
#include "support/editor_session.h"

using namespace wenx;

namespace {

// The lines of a file by the reader's rule; the last one is what follows the
// last line end (empty when the file ends with one).
std::vector<std::string> file_lines(const std::string& bytes) {
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        if (c == '\n') {
            if (!lines.back().empty() && lines.back().back() == '\r') lines.back().pop_back();
            lines.emplace_back();
        } else {
            lines.back().push_back(c);
        }
    }
    return lines;
}

std::string written_form(const std::vector<std::string>& lines, bool end_with_newline) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) out += "\r\n";
        out += lines[i];
    }
    if (end_with_newline && !lines.back().empty()) out += "\r\n";
    return out;
}

int run_line(const std::string& line) {
    int code = 0;
    fuzz::run_guarded(fuzz::Keyboard::forbidden, [&] { code = wenx::test::run_init_line(line); });
    return code;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FlaggedInput input = fuzz::start_flagged_input(data, size);
    if (input.empty) return 0;
    int flags = input.flags;
    std::string bytes = input.text;
    fuzz::write_work_file("in.txt", bytes);
    files_should_end_with_newline = flags & 1 ? 0 : 1;

    if (flags & 4) {
        Buffer* b = fuzz::show_lines("target", {"first line of the buffer", "second"});
        set_point(b->first_line, (flags >> 3) % 26);
        run_line("insert-file in.txt");
        fuzz::check_store_sound();
        return 0;
    }

    run_line("visit-file in.txt");
    fuzz::check_store_sound();
    std::vector<std::string> lines = file_lines(bytes);
    bool has_nul = bytes.find('\0') != std::string::npos;
    std::size_t longest = 0;
    for (const std::string& line : lines) longest = std::max(longest, line.size());
    bool covered = !has_nul && longest <= 510;
    bool not_whole = has_nul || longest > 511;

    std::string out;
    if (flags & 2) {
        make_backup_files = 1;
        // Unmodified, save-file writes nothing.
        mark_modified();
        run_line("save-file");
        fuzz::check_store_sound();
        fuzz::check(fuzz::read_work_file("in.txt", out), "the file is gone after its save");
        if (covered) {
            fuzz::check(out == written_form(lines, files_should_end_with_newline),
                        "the file saved is not the file read");
            std::string backup;
            fuzz::check(fuzz::read_work_file("in.bak", backup) && backup == bytes,
                        "the backup is not the old file");
        }
        if (not_whole) fuzz::check(out == bytes, "a file not read whole was written over unasked");
    } else {
        run_line("write-file out.txt");
        fuzz::check_store_sound();
        if (covered) {
            fuzz::check(fuzz::read_work_file("out.txt", out), "the file is not written");
            fuzz::check(out == written_form(lines, files_should_end_with_newline),
                        "the file written is not the file read");
        }
    }
    return 0;
}
