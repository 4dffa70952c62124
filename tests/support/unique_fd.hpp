// A move-only owner of one file descriptor, and the descriptor helpers the
// rest of the library shares.
#pragma once

#include <unistd.h>

#include <string_view>
#include <utility>

namespace support {

class unique_fd {
  public:
    unique_fd() = default;
    explicit unique_fd(int n) : n_(n) {}
    unique_fd(unique_fd&& other) noexcept : n_(std::exchange(other.n_, -1)) {}
    unique_fd& operator=(unique_fd&& other) noexcept {
        if (this != &other) {
            reset();
            n_ = std::exchange(other.n_, -1);
        }
        return *this;
    }
    unique_fd(const unique_fd&) = delete;
    unique_fd& operator=(const unique_fd&) = delete;
    ~unique_fd() { reset(); }

    int get() const { return n_; }
    bool is_open() const { return n_ >= 0; }
    void reset() {
        // close is not retried: after EINTR the descriptor is gone already.
        if (n_ >= 0) (void)::close(n_);
        n_ = -1;
    }

  private:
    int n_ = -1;
};

struct pipe_ends {
    unique_fd read;
    unique_fd write;
};

// A close-on-exec pipe.
pipe_ends make_pipe();

// Writes all of data to a blocking descriptor, retrying short writes and EINTR.
void write_all(int fd, std::string_view data);

// The whole content of a descriptor, from where it stands to its end.
std::string read_all(int fd);

}  // namespace support
