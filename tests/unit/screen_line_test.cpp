// Where the cursor stands when the program ends, on a pseudo-terminal of
// the test's own: a line typed while the terminal echoes puts it at the
// start of a line, and the output ends the line its last text left open,
// on a terminal only.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "console/input.hpp"
#include "console/output.hpp"
#include "fixtures.hpp"

namespace {

using console::input;
using console::read_result;

// Echo as asked, and no output processing, so that the master reads the
// program's bytes as written.
class Terminal : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(::openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
        struct termios mode {};
        ASSERT_EQ(::tcgetattr(slave_, &mode), 0);
        mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
        mode.c_lflag &= ~static_cast<tcflag_t>(ECHONL);
        ASSERT_EQ(::tcsetattr(slave_, TCSANOW, &mode), 0);
    }
    void TearDown() override {
        ::close(slave_);
        ::close(master_);
    }
    void set_echo(bool on) const {
        struct termios mode {};
        ASSERT_EQ(::tcgetattr(slave_, &mode), 0);
        if (on) {
            mode.c_lflag |= ECHO;
        } else {
            mode.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        }
        ASSERT_EQ(::tcsetattr(slave_, TCSANOW, &mode), 0);
    }
    void type(const std::string& keys) const {
        ASSERT_EQ(::write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }
    // What the slave's side wrote (and the terminal echoed) so far.
    std::string screen() const {
        std::string seen;
        char buf[256];
        struct pollfd p = {master_, POLLIN, 0};
        while (::poll(&p, 1, 100) == 1) {
            ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0) break;
            seen.append(buf, static_cast<std::size_t>(n));
        }
        return seen;
    }

    int master_ = -1;
    int slave_ = -1;
};

int echoed_lines = 0;
void count_echoed_line() {
    ++echoed_lines;
}

struct echo_case {
    const char* what;
    bool echo;
    const char* typed;  // \x04 ends a line without a line end, or the input
    int echoed;         // lines the input says were echoed
};

TEST_F(Terminal, ALineTypedWhileEchoIsOnEndsTheScreenLine) {
    const echo_case cases[] = {
        {"a line typed with echo", true, "12\n", 1},
        {"a line typed without echo, as a password", false, "12\n", 0},
        {"an answer ended with Ctrl-D, no line end", true, "12\x04\x04", 0},
    };
    for (const echo_case& c : cases) {
        SCOPED_TRACE(c.what);
        set_echo(c.echo);
        echoed_lines = 0;
        input in(slave_, nullptr, count_echoed_line);
        type(c.typed);
        std::int32_t n = 0;
        ASSERT_EQ(in.read_number(n), read_result::ok);
        EXPECT_EQ(n, 12);
        EXPECT_EQ(echoed_lines, c.echoed);
        (void)screen();
    }
}

TEST(PipedInput, NeverSaysALineWasEchoed) {
    echoed_lines = 0;
    const int fd = test::input_fd("12\n34\n");
    input in(fd, nullptr, count_echoed_line);
    std::int32_t n = 0;
    ASSERT_EQ(in.read_number(n), read_result::ok);
    ASSERT_EQ(in.read_number(n), read_result::ok);
    EXPECT_EQ(echoed_lines, 0);
    ::close(fd);
}

struct line_case {
    const char* what;
    const char* text;
    bool echoed_after;  // a typed line end was echoed after the text
    const char* shown;
};

TEST_F(Terminal, TheOutputEndsTheLineItsLastTextLeftOpen) {
    const line_case cases[] = {
        {"a prompt", "\n Enter your choice    ", false, "\n Enter your choice    \n"},
        {"a text that ends its line", "\n Mend it.\n", false, "\n Mend it.\n"},
        {"a prompt answered on the screen", "\n Enter your choice    ", true,
         "\n Enter your choice    "},
        {"nothing written", "", false, ""},
    };
    for (const line_case& c : cases) {
        SCOPED_TRACE(c.what);
        console::output out(slave_);
        out.write(c.text);
        if (c.echoed_after) out.line_ended_on_screen();
        out.end_open_line();
        out.flush();
        EXPECT_EQ(screen(), c.shown);
    }
}

TEST(PipedOutput, GetsNoLineEndOfItsOwn) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    {
        console::output out(ends[1]);
        out.write("\n Enter your choice    ");
        out.end_open_line();
        out.flush();
    }
    ::close(ends[1]);
    std::string got;
    char buf[64];
    for (ssize_t n; (n = ::read(ends[0], buf, sizeof buf)) > 0;) {
        got.append(buf, static_cast<std::size_t>(n));
    }
    ::close(ends[0]);
    EXPECT_EQ(got, "\n Enter your choice    ");
}

}  // namespace
