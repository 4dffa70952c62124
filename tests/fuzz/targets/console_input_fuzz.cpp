// The console reads on arbitrary input, fed through a pipe or a file the
// way standard input can be. The data chooses the input, a sequence of
// reads, and optionally a long run of one byte (lines and numbers far past
// the input buffer). Every read must end, must not crash, and must take at
// least one character unless it reports the end; once the input has ended,
// every read says so. Finally the rest is read line by line, which must
// reach the end within as many reads as there are characters. Every answer
// must also be the one console_model.hpp gives on the same input: the
// result, the value, the word or line kept, and the refused word.
#include <fcntl.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/mman.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/input.hpp"
#include "console_model.hpp"
#include "fuzz_support.hpp"

using fuzz::require;

namespace {

void write_all(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        require(n > 0, "cannot write the input");
        done += static_cast<std::size_t>(n);
    }
}

// A descriptor that reads `bytes` and then ends: a pipe when they fit in
// one, else an in-memory file. Returns -1 if neither can be had.
int input_of(const std::string& bytes, bool want_pipe) {
    if (want_pipe) {
        int p[2];
        if (::pipe2(p, O_CLOEXEC) == 0) {
            int room = ::fcntl(p[1], F_SETPIPE_SZ, 1 << 20);
            if (room >= 0 && bytes.size() <= static_cast<std::size_t>(room)) {
                write_all(p[1], bytes);
                ::close(p[1]);
                return p[0];
            }
            ::close(p[0]);
            ::close(p[1]);
        }
    }
    int fd = ::memfd_create("stdin", MFD_CLOEXEC);
    require(fd >= 0, "memfd_create");
    write_all(fd, bytes);
    ::lseek(fd, 0, SEEK_SET);
    return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider fdp(data, size);
    const bool want_pipe = fdp.ConsumeBool();
    // The input buffer holds 64 KiB: runs that end just short of one or two
    // buffers put what follows them across a refill.
    std::size_t run_length = 0;
    switch (fdp.ConsumeIntegralInRange<int>(0, 5)) {
        case 0:
            run_length = fdp.ConsumeIntegralInRange<std::size_t>(0, 200000);
            break;
        case 1:
            run_length = (64 << 10) - fdp.ConsumeIntegralInRange<std::size_t>(0, 64);
            break;
        case 2:
            run_length = (128 << 10) - fdp.ConsumeIntegralInRange<std::size_t>(0, 64);
            break;
        default:
            break;
    }
    const char run_byte = fdp.ConsumeIntegral<char>();
    const std::uint16_t run_at = fdp.ConsumeIntegral<std::uint16_t>();
    std::vector<std::uint8_t> reads =
        fdp.ConsumeBytes<std::uint8_t>(fdp.ConsumeIntegralInRange<std::size_t>(1, 48));
    std::string text = fdp.ConsumeRemainingBytesAsString();
    text.insert(run_at % (text.size() + 1), run_length, run_byte);

    const int fd = input_of(text, want_pipe);
    {
        console::input in(fd);
        console_model model(text);
        std::size_t taking_reads = 0;  // reads that must have taken a character
        for (std::uint8_t r : reads) {
            const bool ended_before = in.ended();
            console::read_result got = console::read_result::ok;
            console::read_result want = console::read_result::ok;
            // Buffers from none to past a name field, as callers use them.
            char buf[24];
            std::span<char> span(buf, static_cast<std::size_t>(r >> 3) % (sizeof buf + 1));
            std::memset(buf, 'X', sizeof buf);
            std::size_t length = 0;
            switch (r % 6) {
                case 0: {
                    std::int32_t n = 0, m = 0;
                    got = in.read_number(n);
                    want = model.read_number(m);
                    require(got != console::read_result::ok || n == m,
                            "a number read gave another value");
                    require(got == console::read_result::ok ||
                                in.refused_word() == model.refused_word(),
                            "a number read refused another word");
                    break;
                }
                case 1: {
                    float f = 0, g = 0;
                    got = in.read_real(f);
                    want = model.read_real(g);
                    require(got != console::read_result::ok ||
                                std::bit_cast<std::uint32_t>(f) == std::bit_cast<std::uint32_t>(g),
                            "a real read gave another value");
                    require(got == console::read_result::ok ||
                                in.refused_word() == model.refused_word(),
                            "a real read refused another word");
                    break;
                }
                case 2: {
                    std::string word;
                    std::size_t whole = 0;
                    got = in.read_word(span, length);
                    want = model.read_word(word, whole);
                    if (got == console::read_result::ok && want == got) {
                        require(length == whole, "a word read gave another length");
                        if (!span.empty()) {
                            std::size_t kept = std::min(length, span.size() - 1);
                            require(std::string_view(buf, kept) ==
                                            std::string_view(word).substr(0, kept) &&
                                        buf[kept] == '\0',
                                    "a word read kept other characters");
                        }
                    }
                    break;
                }
                case 3: {
                    std::string line;
                    got = in.read_line(span, length);
                    want = model.read_line(line);
                    if (got == console::read_result::ok && want == got && !span.empty()) {
                        std::size_t kept = console_model::kept_bytes(line, span.size() - 1);
                        require(length == kept &&
                                    std::string_view(buf, kept) ==
                                        std::string_view(line).substr(0, kept) &&
                                    buf[kept] == '\0',
                                "a line read kept other characters");
                    }
                    break;
                }
                case 4:
                    in.discard_pending();
                    model.discard_pending();
                    got = want = console::read_result::ok;
                    break;
                case 5:
                    // Rarely: the end a script out of step makes.
                    if (r < 200) continue;
                    in.stop();
                    model.stop();
                    require(in.stopped(), "a stop is not kept");
                    got = want = console::read_result::ok;
                    break;
            }
            require(got == want, "a read gave another result than the model");
            require(in.ended() == model.ended(), "ended() differs from the model");
            if (r % 6 >= 4) continue;
            if (ended_before)
                require(got == console::read_result::ended, "a read went on after the end");
            if (got != console::read_result::ended) {
                ++taking_reads;
                require(taking_reads <= text.size(), "reads succeed without taking input");
            }
        }
        std::size_t lines = 0;
        char line[20];
        std::size_t length = 0;
        while (in.read_line(line, length) == console::read_result::ok) {
            require(++lines <= text.size(), "line reads do not reach the end");
        }
    }
    ::close(fd);
    return 0;
}
