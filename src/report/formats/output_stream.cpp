#include "report/formats/output_stream.hpp"

namespace report {

void output_stream::write_long(std::string_view text) {
    drain();
    if (text.size() >= capacity) {
        sent_any_ = true;
        if (!failed()) error_ = out_.write_all(text.data(), text.size());
        return;
    }
    std::memcpy(buf_.get(), text.data(), text.size());
    used_ = text.size();
}

// After a failure the buffer is only emptied: what is written to it from
// then on goes nowhere.
void output_stream::drain() {
    sent_any_ = sent_any_ || used_ > 0;
    if (!failed() && used_ > 0) error_ = out_.write_all(buf_.get(), used_);
    used_ = 0;
}

storage::status output_stream::finish() {
    drain();
    return error_;
}

}  // namespace report
