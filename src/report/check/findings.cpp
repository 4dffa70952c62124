#include "report/check/findings.hpp"

#include <array>

namespace report {
namespace {

constexpr std::array<column, 2> finding_columns = {{
    {"file", 0, align::left},
    {"problem", 0, align::left},
}};

}  // namespace

findings::findings(format f, output_stream& out) : format_(f), out_(out) {
    if (f != format::txt) table_.emplace(f, finding_columns, out);
}

void findings::begin() {
    if (table_) table_->begin();
}

void findings::add(std::string_view file, std::string_view problem) {
    ++count_;
    if (table_) {
        table_->text(file);
        table_->text(problem);
        table_->end_row();
        return;
    }
    line_.assign(file);
    line_ += ": ";
    line_ += problem;
    line_ += '\n';
    out_.write(line_);
}

void findings::finish() {
    if (table_) table_->finish();
}

}  // namespace report
