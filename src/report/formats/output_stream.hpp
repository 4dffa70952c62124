// Buffered output to one open file. Every write is checked; after the first
// failure nothing more is written and that failure is kept for finish().
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "storage/file.hpp"
#include "storage/status.hpp"

namespace report {

class output_stream {
  public:
    explicit output_stream(storage::file& out) : out_(out), buf_(new char[capacity]) {}

    void write(std::string_view text);
    // Writes out what is buffered; the first failure so far, if any.
    [[nodiscard]] storage::status finish();
    bool failed() const { return !error_.ok(); }

  private:
    static constexpr std::size_t capacity = 64 * 1024;

    void drain();

    storage::file& out_;
    std::unique_ptr<char[]> buf_;
    std::size_t used_ = 0;
    storage::status error_ = storage::status::success();
};

}  // namespace report
