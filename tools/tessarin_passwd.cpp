// tessarin-passwd USER: prints a complete login settings file for Tessarin
// with USER and the hash of a password. On a terminal the password is asked
// twice without echo; otherwise one line is read from standard input.
#include <crypt.h>
#include <fcntl.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "login/settings.hpp"

namespace {

constexpr std::size_t max_line = 256;

int fail(const char* message) {
    std::fprintf(stderr, "tessarin-passwd: %s\n", message);
    return 1;
}

// Reads one line into buf without its line end; false at end of input or
// when the line does not fit.
bool read_line(int fd, char (&buf)[max_line]) {
    std::size_t n = 0;
    for (;;) {
        char c;
        ssize_t r = ::read(fd, &c, 1);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return n > 0 && n < max_line && (buf[n] = '\0', true);
        if (c == '\n') break;
        if (n + 1 >= max_line) return false;
        buf[n++] = c;
    }
    buf[n] = '\0';
    return true;
}

bool ask_on_terminal(int tty, const char* prompt, char (&buf)[max_line]) {
    struct termios mode;
    if (tcgetattr(tty, &mode) < 0) return false;
    struct termios quiet = mode;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    (void)!::write(tty, prompt, std::strlen(prompt));
    tcsetattr(tty, TCSAFLUSH, &quiet);
    bool ok = read_line(tty, buf);
    tcsetattr(tty, TCSAFLUSH, &mode);
    (void)!::write(tty, "\n", 1);
    return ok;
}

bool read_password(char (&password)[max_line]) {
    if (!isatty(STDIN_FILENO)) return read_line(STDIN_FILENO, password);
    char again[max_line];
    bool ok = ask_on_terminal(STDIN_FILENO, "Password: ", password) &&
              ask_on_terminal(STDIN_FILENO, "Password again: ", again) &&
              std::strcmp(password, again) == 0;
    explicit_bzero(again, sizeof again);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return fail("usage: tessarin-passwd USER > tessarin.conf");
    std::string user = argv[1];
    if (!login::valid_login_word(user)) {
        return fail("the user name must be one word of 1 to 19 characters, without blanks");
    }
    char password[max_line] = {};
    if (!read_password(password)) {
        explicit_bzero(password, sizeof password);
        return fail("no password read, or the two passwords differ");
    }
    if (!login::valid_login_word(password)) {
        explicit_bzero(password, sizeof password);
        return fail("the password must be one word of 1 to 19 characters, without blanks");
    }
    char salt[CRYPT_GENSALT_OUTPUT_SIZE];
    // A null prefix asks for the strongest method libxcrypt has.
    if (crypt_gensalt_rn(nullptr, 0, nullptr, 0, salt, sizeof salt) == nullptr) {
        explicit_bzero(password, sizeof password);
        return fail("no salt could be made");
    }
    struct crypt_data data;
    std::memset(&data, 0, sizeof data);
    const char* hash = crypt_rn(password, salt, &data, sizeof data);
    explicit_bzero(password, sizeof password);
    if (hash == nullptr || hash[0] == '*') {
        explicit_bzero(&data, sizeof data);
        return fail("the password could not be hashed");
    }
    int written = std::printf(
        "# Tessarin login settings, made by tessarin-passwd.\n"
        "user = %s\n"
        "password_hash = %s\n",
        user.c_str(), hash);
    explicit_bzero(&data, sizeof data);
    if (written < 0 || std::fflush(stdout) != 0) return fail("the settings could not be written");
    return 0;
}
