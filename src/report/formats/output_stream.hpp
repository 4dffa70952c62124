// Buffered output to one open file. Every write is checked; after the first
// failure nothing more is written and that failure is kept for finish().
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

#include "storage/file.hpp"
#include "storage/status.hpp"

namespace report {

class output_stream {
  public:
    // The most a caller may ask room() for.
    static constexpr std::size_t capacity = 64 * 1024;

    explicit output_stream(storage::file& out) : out_(out), buf_(new char[capacity]) {}

    // Short texts are copied here, in the caller: a row is many of them.
    void write(std::string_view text) {
        if (text.size() > capacity - used_) {
            write_long(text);
            return;
        }
        std::memcpy(buf_.get() + used_, text.data(), text.size());
        used_ += text.size();
    }
    // At least n bytes (n <= capacity) to write into; then done(end), with
    // the end of what was written.
    char* room(std::size_t n) {
        if (n > capacity - used_) drain();
        return buf_.get() + used_;
    }
    void done(const char* end) { used_ = static_cast<std::size_t>(end - buf_.get()); }

    // Writes out what is buffered; the first failure so far, if any.
    [[nodiscard]] storage::status finish();
    bool failed() const { return !error_.ok(); }
    // After finish(): whether any byte was sent to the file (a report that
    // stops part way has then left a part of it).
    bool sent_any() const { return sent_any_; }

  private:
    void write_long(std::string_view text);
    void drain();

    storage::file& out_;
    std::unique_ptr<char[]> buf_;
    std::size_t used_ = 0;
    bool sent_any_ = false;
    storage::status error_ = storage::status::success();
};

}  // namespace report
