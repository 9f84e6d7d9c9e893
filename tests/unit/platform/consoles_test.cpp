// The firmware console (interrupt 18h) and the DOS console (interrupt 21h)
// on a pseudo-terminal: collected output, keys handed on unchanged (NUL as 0),
// status that never consumes, and both on one input.
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "support.h"

namespace {

using namespace platform;
using platform_test::await_order;
using platform_test::PtyChild;
using platform_test::report;

// Child side: one call of each service.
void firmware_put(char c) {
    Registers r;
    r.di = 0;
    r.ax = std::uint16_t((0x0E << 8) | (unsigned char)c);  // AH is not part of the call
    firmware_interrupt_18h(r);
}
int firmware_key() {
    Registers r;
    r.di = 2;
    firmware_interrupt_18h(r);
    return r.ax & 0xFF;
}
bool firmware_key_waiting() {
    Registers r;
    r.di = 4;
    r.cx = 0xAB00;
    firmware_interrupt_18h(r);
    return (r.cx & 0xFF) != 0;
}
int dos_key() {
    Registers r;
    r.ax = 0x0600;
    r.dx = 0x00FF;
    dos_interrupt_21h(r);
    return r.ax & 0xFF;
}
int dos_input_status() {
    Registers r;
    r.ax = 0x4406;
    r.bx = 0;
    dos_interrupt_21h(r);
    return r.ax & 0xFF;
}

TEST(PlatformFirmwareConsole, CollectsOutputUntilAKeyIsRead) {
    PtyChild child([](int up, int order) {
        platform_init();
        dos_set_binary(1, true);
        for (char c : std::string("hi\n")) firmware_put(c);
        report(up, 'W');
        await_order(order);
        report(up, char(firmware_key()));  // flushes "hi\n" first
        report(up, char(firmware_key()));  // a NUL byte: no key delivered
        // Status does not take the key, however often it is asked.
        terminal_wait_input(10000);
        report(up, firmware_key_waiting() ? 'Y' : 'N');
        report(up, firmware_key_waiting() ? 'Y' : 'N');
        report(up, char(firmware_key()));
        report(up, firmware_key_waiting() ? 'Y' : 'N');
        std::exit(0);
    });
    ASSERT_EQ(child.next_report(), 'W');
    EXPECT_FALSE(child.output_pending());  // nothing written byte by byte
    child.give_order();
    // Raw mode: "\n" reaches the terminal as it is, no CR added.
    EXPECT_EQ(child.screen_output(3), "hi\n");
    child.type("k");
    EXPECT_EQ(child.next_report(), 'k');
    child.type(std::string(1, '\0'));
    EXPECT_EQ(child.next_report(), 0);
    child.type("\x1b");  // an escape byte is handed on as it is
    EXPECT_EQ(child.next_report(), 'Y');
    EXPECT_EQ(child.next_report(), 'Y');
    EXPECT_EQ(child.next_report(), 0x1b);
    EXPECT_EQ(child.next_report(), 'N');
    ASSERT_TRUE(WIFEXITED(child.wait()));
}

TEST(PlatformFirmwareConsole, PendingOutputIsWrittenAtExit) {
    PtyChild child([](int, int) {
        platform_init();
        dos_set_binary(1, true);
        for (char c : std::string("bye")) firmware_put(c);
        std::exit(0);
    });
    EXPECT_EQ(child.screen_output(3), "bye");
    ASSERT_TRUE(WIFEXITED(child.wait()));
}

TEST(PlatformFirmwareConsole, ModeChangeAndReadOfHandleZeroFlushFirst) {
    PtyChild child([](int up, int order) {
        platform_init();
        dos_set_binary(1, true);
        firmware_put('a');
        dos_set_binary(1, false);  // 'a' must leave in raw mode, before the change
        report(up, 'M');
        await_order(order);
        firmware_put('b');
        char c = 0;
        int n = dos_read(0, &c, 1);
        report(up, n == 1 ? c : '!');
        std::exit(0);
    });
    ASSERT_EQ(child.next_report(), 'M');
    EXPECT_EQ(child.screen_output(1), "a");
    child.give_order();
    EXPECT_EQ(child.screen_output(1), "b");
    child.type("z\n");
    EXPECT_EQ(child.next_report(), 'z');
    ASSERT_TRUE(WIFEXITED(child.wait()));
}

TEST(PlatformDosConsole, DirectInputAndStatusOnTheSameInput) {
    PtyChild child([](int up, int order) {
        platform_init();
        dos_set_binary(1, true);
        report(up, char(dos_input_status()));  // nothing typed yet
        await_order(order);
        terminal_wait_input(10000);
        report(up, char(dos_input_status()));
        report(up, char(dos_input_status()));
        report(up, char(dos_key()));
        report(up, char(dos_key()));  // NUL
        // The firmware's read and the DOS read take from one input.
        report(up, char(firmware_key()));
        report(up, char(dos_key()));
        report(up, char(dos_input_status()));
        std::exit(0);
    });
    EXPECT_EQ(child.next_report(), 0x00);
    child.type(std::string("x\0yz", 4));
    child.give_order();
    EXPECT_EQ(child.next_report(), 0xFF);
    EXPECT_EQ(child.next_report(), 0xFF);
    EXPECT_EQ(child.next_report(), 'x');
    EXPECT_EQ(child.next_report(), 0);
    EXPECT_EQ(child.next_report(), 'y');
    EXPECT_EQ(child.next_report(), 'z');
    EXPECT_EQ(child.next_report(), 0x00);
    ASSERT_TRUE(WIFEXITED(child.wait()));
}

TEST(PlatformDosConsole, OtherFunctionsOfTheInterrupt) {
    set_virtual_clock(
        [] {
            std::tm tm{};
            tm.tm_year = 124;
            tm.tm_mon = 2;
            tm.tm_mday = 5;
            tm.tm_hour = 13;
            tm.tm_min = 14;
            tm.tm_sec = 15;
            tm.tm_isdst = -1;
            return std::mktime(&tm);
        }(),
        160);
    Registers r;
    r.ax = 0x2C00;
    dos_interrupt_21h(r);
    EXPECT_EQ(r.cx, 0x0D0E);
    EXPECT_EQ(r.dx, 0x0F10);
    r = {};
    r.ax = 0x2A00;
    dos_interrupt_21h(r);
    EXPECT_EQ(r.cx, 2024);
    EXPECT_EQ(r.dx, 0x0305);
    EXPECT_EQ(r.ax & 0xFF, 2);  // a Tuesday
    use_real_clock();

    r = {};
    r.ax = 0x3700;
    dos_interrupt_21h(r);
    EXPECT_EQ(r.dx & 0xFF, '-');

    int before = dos_get_break_checking();
    r = {};
    r.ax = 0x3301;
    r.dx = 1;
    dos_interrupt_21h(r);
    EXPECT_EQ(dos_get_break_checking(), 1);
    r = {};
    r.ax = 0x3300;
    dos_interrupt_21h(r);
    EXPECT_EQ(r.dx & 0xFF, 1);
    dos_set_break_checking(before);

    // Input status of a file handle: a read would not wait.
    int h = dos_open("/dev/null", open_read);
    r = {};
    r.ax = 0x4406;
    r.bx = std::uint16_t(h);
    dos_interrupt_21h(r);
    EXPECT_EQ(r.ax & 0xFF, 0xFF);
    dos_close(h);
}

}  // namespace
