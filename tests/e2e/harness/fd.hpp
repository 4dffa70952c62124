// A move-only owner of one file descriptor, and the two descriptor helpers
// the runners share: close-on-exec pipes and whole writes.
#pragma once

#include <unistd.h>

#include <string>
#include <string_view>
#include <utility>

namespace e2e {

class fd {
public:
    fd() = default;
    explicit fd(int n) : n_(n) {}
    fd(fd&& other) noexcept : n_(std::exchange(other.n_, -1)) {}
    fd& operator=(fd&& other) noexcept {
        if (this != &other) {
            reset();
            n_ = std::exchange(other.n_, -1);
        }
        return *this;
    }
    fd(const fd&) = delete;
    fd& operator=(const fd&) = delete;
    ~fd() { reset(); }

    int get() const { return n_; }
    bool open() const { return n_ >= 0; }
    void reset() {
        // close is not retried: after EINTR the descriptor is gone already.
        if (n_ >= 0) (void)::close(n_);
        n_ = -1;
    }

private:
    int n_ = -1;
};

struct pipe_ends {
    fd read;
    fd write;
};

// A close-on-exec pipe; false (with errno) when none could be made.
bool make_pipe(pipe_ends& ends);

// Writes all of data, retrying short writes and EINTR; false on error.
bool write_all(int n, std::string_view data);

}  // namespace e2e
