// The mode line of the running editor: the default template's exact text,
// standout, the fill and the clock.
#include <gtest/gtest.h>

#include <string>

#include "harness/harness.h"

namespace wenx::e2e {
namespace {

struct Program {
    const char* name;
    const char* path;
};

const Program programs[] = {{"fw", WENX_FW_PROGRAM}, {"dos", WENX_DOS_PROGRAM}};

class ModeLine : public E2eTest, public ::testing::WithParamInterface<Program> {
protected:
    Options editor(const char* term = "xterm-256color") {
        Options o = dir.options({GetParam().path});
        o.term = term;
        o.env.push_back({"WENX_TEST_CLOCK", "2026-12-27 10:00:00"});
        return o;
    }
};

TEST_P(ModeLine, TheDefaultTemplateInStandout) {
    Session& s = start(editor());
    ASSERT_TRUE(s.wait_row(22, "     WENX (Text)   Buffer: Main  \"[No file]\" - (10:00)"));
    Screen screen = s.screen();
    // Standout blanks fill it through column 77; the last two columns are
    // cleared and plain.
    for (int c = 0; c < 78; ++c) EXPECT_TRUE(screen.cell(22, c).reverse) << "column " << c;
    EXPECT_FALSE(screen.cell(22, 78).reverse);
    EXPECT_FALSE(screen.cell(22, 79).reverse);
    EXPECT_EQ(screen.row(22, Trim::no).substr(78), "  ");
    // Nothing else is in standout.
    for (int r = 0; r < 24; ++r) {
        if (r == 22) continue;
        for (int c = 0; c < 80; ++c) ASSERT_FALSE(screen.cell(r, c).reverse) << r << "," << c;
    }
}

TEST_P(ModeLine, WithoutStandoutTheFillIsDashes) {
    Session& s = start(editor("wenx-noso"));
    std::string expected = "---  WENX (Text)   Buffer: Main  \"[No file]\" - (10:00) ";
    expected += std::string(78 - expected.size(), '-');
    ASSERT_TRUE(s.wait_row(22, expected));
    EXPECT_FALSE(s.cell(22, 0).reverse);
}

INSTANTIATE_TEST_SUITE_P(Programs, ModeLine, ::testing::ValuesIn(programs),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wenx::e2e
