// Compiled terminfo entries read without the terminal library: where they
// are looked up, both compiled formats, and the abilities the PC display's
// drawing takes from them.
#include "platform/terminfo.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/bios.h"
#include "support.h"

namespace {

using namespace platform;
using platform_test::TempDir;
using platform_test::write_file;

// The environment variables of the lookup, set for the test and put back.
class Environment {
  public:
    // Each variable is remembered and then unset, so the lookup starts with none of the three in
    // effect; nullopt keeps "was unset" apart from "was set to an empty value".
    Environment() {
        for (const char* name : names) {
            const char* v = std::getenv(name);
            // The value is copied into a string before unsetenv, because the pointer from getenv
            // need not survive a change to the environment.
            saved_.push_back(v ? std::optional<std::string>(v) : std::nullopt);
            ::unsetenv(name);
        }
    }
    // saved_ was filled in the order of names, so one index serves both.
    ~Environment() {
        for (std::size_t i = 0; i < std::size(names); ++i) {
            if (saved_[i])
                ::setenv(names[i], saved_[i]->c_str(), 1);
            else
                ::unsetenv(names[i]);
        }
    }
    static void set(const char* name, const std::string& value) { ::setenv(name, value.c_str(), 1); }

  private:
    // Only the variables listed here are put back; a name passed to set() that is not among them
    // would keep its value after the test.
    static constexpr const char* names[] = {"TERMINFO", "TERMINFO_DIRS", "HOME"};
    std::vector<std::optional<std::string>> saved_;
};

// Low byte first: 109 becomes 6D 00 and -1 becomes FF FF. The braces build a string of exactly two
// characters, so a zero byte is kept.
std::string le16(int v) { return {char(v & 0xFF), char((v >> 8) & 0xFF)}; }

// An entry in either compiled format: 29 booleans with bce (28) as given,
// three numbers, and strings up to ich (108) of which only those named are
// present.
std::string compiled(bool wide_numbers, bool bce, std::initializer_list<int> strings) {
    const std::string names = "wenx-made|made by the test";
    // Six 16-bit header fields: the format's magic number, the size of the names with their
    // terminator, the counts of booleans, numbers and strings, and last the string table's size,
    // which is appended once the table is built.
    std::string e = le16(wide_numbers ? 01036 : 0432) + le16(int(names.size()) + 1) + le16(29) +
                    le16(3) + le16(109);
    std::string table;
    std::string offsets;
    for (int i = 0; i < 109; ++i) {
        bool present = false;
        for (int s : strings) present = present || s == i;
        if (present) {
            // A present string takes four bytes with its terminator, so the first gets offset 0
            // and the second offset 4; absent ones get -1.
            offsets += le16(int(table.size()));
            table += "\x1b[x";
            table += '\0';
        } else {
            offsets += le16(-1);
        }
    }
    e += le16(int(table.size()));
    e += names + '\0';
    for (int i = 0; i < 29; ++i) e += char(i == 28 ? bce : 0);
    // The numbers must start at an even offset. Here 12 header bytes, 27 of names and 29 booleans
    // make 68, so no padding is added; a name one character longer would need it.
    if (e.size() % 2) e += '\0';
    for (int n = 0; n < 3; ++n) e += wide_numbers ? le16(80) + le16(0) : le16(80);
    return e + offsets + table;
}

TEST(PlatformTerminfo, EntriesAreFoundWhereTheTerminalLibraryLooks) {
    Environment env;
    TempDir dir;
    std::string entry = compiled(false, true, {});
    auto install = [&](const std::string& base, const std::string& sub) {
        ::mkdir(base.c_str(), 0755);
        ::mkdir((base + "/" + sub).c_str(), 0755);
        write_file(base + "/" + sub + "/wenx-made", entry);
    };
    std::string found;
    EXPECT_FALSE(terminfo_entry("wenx-made", found)) << "nowhere yet";
    struct Case {
        const char* name;
        const char* variable;
        std::string value;
        std::string directory, sub;
    };
    // `value` is what the variable is set to, `directory` where the entry is installed; they
    // differ where the lookup adds .terminfo or goes through a list. 77 is the hexadecimal code of
    // 'w'.
    const Case cases[] = {
        {"TERMINFO", "TERMINFO", dir / "a", dir / "a", "w"},
        {"under the hex code", "TERMINFO", dir / "b", dir / "b", "77"},
        {"HOME/.terminfo", "HOME", dir.path(), dir / ".terminfo", "w"},
        {"TERMINFO_DIRS", "TERMINFO_DIRS", "/nowhere:" + (dir / "c"), dir / "c", "w"},
    };
    for (const Case& c : cases) {
        // Ends with each round, so a TERMINFO set for one case cannot answer for the next.
        Environment clean;
        install(c.directory, c.sub);
        Environment::set(c.variable, c.value);
        found.clear();
        EXPECT_TRUE(terminfo_entry("wenx-made", found)) << c.name;
        EXPECT_EQ(found, entry) << c.name;
        std::remove((c.directory + "/" + c.sub + "/wenx-made").c_str());
    }
    // Names that would leave the directories, and files that are no entries.
    Environment::set("TERMINFO", dir / "d");
    install(dir / "d", "w");
    // Placed where the lookup would find it, so it has to be refused for its content and not for
    // its path.
    write_file(dir / "d/w/wenx-text", "wenx-text|not compiled,\n");
    for (const char* name : {"", "../w/wenx-made", "wenx-text"}) EXPECT_FALSE(terminfo_entry(name, found)) << name;
    EXPECT_FALSE(terminfo_entry(nullptr, found));
}

TEST(PlatformTerminfo, BothFormatsGiveTheSameCapabilities) {
    for (bool wide : {false, true}) {
        std::string e = compiled(wide, true, {terminfo_erase_chars, terminfo_parm_ich});
        EXPECT_TRUE(terminfo_flag(e, terminfo_back_color_erase)) << wide;
        EXPECT_FALSE(terminfo_flag(e, 0)) << wide;
        EXPECT_FALSE(terminfo_flag(e, 29)) << "beyond the booleans";
        EXPECT_TRUE(terminfo_has_string(e, terminfo_erase_chars)) << wide;
        EXPECT_TRUE(terminfo_has_string(e, terminfo_parm_ich)) << wide;
        EXPECT_FALSE(terminfo_has_string(e, terminfo_parm_dch)) << wide;
        EXPECT_FALSE(terminfo_has_string(e, 500)) << "beyond the strings";
        // Cut short anywhere, nothing is read past its end.
        for (std::size_t n = 0; n < e.size(); n += 7) {
            // The cuts fall in the header, the booleans, the numbers, the offsets and the table in
            // turn; what the calls return is not compared.
            std::string cut = e.substr(0, n);
            terminfo_flag(cut, terminfo_back_color_erase);
            terminfo_has_string(cut, terminfo_parm_ich);
        }
    }
}

TEST(PlatformTerminfo, TheDisplaysDrawingTakesItsAbilitiesFromTheEntry) {
    Environment env;
    Environment::set("TERMINFO", WENX_TEST_TERMINFO);
    struct Case {
        const char* term;
        bool bce, ech, shifts;
    };
    // The second and third terminals have opposite abilities, so a mix-up of the fields would
    // show. An unknown terminal yields no abilities at all.
    const Case cases[] = {
        {"xterm-256color", true, true, true},
        {"wenx-nobce", false, true, true},
        {"wenx-bce-only", true, false, false},
        {"wenx-no-such-terminal", false, false, false},
    };
    for (const Case& c : cases) {
        MonitorAbilities a = terminal_abilities(c.term);
        EXPECT_EQ(a.erases_in_colours, c.bce) << c.term;
        EXPECT_EQ(a.erases_characters, c.ech) << c.term;
        EXPECT_EQ(a.shifts_characters, c.shifts) << c.term;
    }
}

}  // namespace
