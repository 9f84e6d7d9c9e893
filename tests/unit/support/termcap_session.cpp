// The termcap screen of the unit tests.
#include "support/termcap_session.h"

#if !WENX_PC

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "display/redisplay.h"
#include "store/stream.h"
#include "support/scripted_console.h"
#include "terminal/char_insert_delete.h"
#include "terminal/console.h"
#include "terminal/screen.h"

namespace wenx::test {

namespace {

// Standard output and error point elsewhere while the termcap library looks
// for a window size, so that the test's own terminal (if any) does not count.
class WithoutWindow {
  public:
    WithoutWindow() {
        int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        saved_out_ = dup(1);
        saved_err_ = dup(2);
        dup2(null, 1);
        dup2(null, 2);
        close(null);
    }
    ~WithoutWindow() {
        dup2(saved_out_, 1);
        dup2(saved_err_, 2);
        close(saved_out_);
        close(saved_err_);
    }

  private:
    int saved_out_;
    int saved_err_;
};

}  // namespace

void start_termcap_terminal(const char* name) {
    flush_terminal();
    console().take_output();
    setenv("TERMINFO", WENX_TEST_TERMINFO, 0);
    unsetenv("LINES");
    unsetenv("COLUMNS");
    const char* old_term = std::getenv("TERM");
    std::string saved_term = old_term ? old_term : "";
    setenv("TERM", name, 1);
    {
        WithoutWindow without_window;
        terminal_setup();
    }
    if (old_term)
        setenv("TERM", saved_term.c_str(), 1);
    else
        unsetenv("TERM");
    compute_motion_costs();
    make_screen();
    standout_mode_on = 0;
    insert_mode_on = 0;
    physical_row = 0;
    physical_column = 0;
    output_countdown = 1 << 30;
    typeahead_seen = 0;
    flush_terminal();
    console().take_output();
}

std::string terminal_output() {
    flush_terminal();
    return console().take_output();
}

std::string image_row(int r) {
    std::string out;
    for (int c = 0; c < terminal_columns; ++c)
        out.push_back(static_cast<char>(screen_text[r].start[c] & 0x7F));
    return out;
}

std::string image_row_text(int r) {
    std::string out = image_row(r);
    out.erase(out.find_last_not_of(' ') + 1);
    return out;
}

bool image_standout(int r, int c) {
    return (screen_text[r].start[c] & cell_standout) != 0;
}

}  // namespace wenx::test

// The termcap library keeps each description it has read, and its interface
// has no way to give one back: the program reads one, the tests many.
#if defined(__SANITIZE_ADDRESS__)
#define WENX_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WENX_LEAK_CHECKED 1
#endif
#endif
#ifdef WENX_LEAK_CHECKED
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libtinfo.so\n";
}
#endif

#endif
