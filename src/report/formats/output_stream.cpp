#include "report/formats/output_stream.hpp"

#include <cstring>

namespace report {

void output_stream::write(std::string_view text) {
    if (failed()) return;
    if (used_ + text.size() > capacity) {
        drain();
        if (text.size() >= capacity) {
            if (!failed()) error_ = out_.write_all(text.data(), text.size());
            return;
        }
    }
    std::memcpy(buf_.get() + used_, text.data(), text.size());
    used_ += text.size();
}

void output_stream::drain() {
    if (!failed() && used_ > 0) error_ = out_.write_all(buf_.get(), used_);
    used_ = 0;
}

storage::status output_stream::finish() {
    drain();
    return error_;
}

}  // namespace report
