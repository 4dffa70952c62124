// What check found, one line each as "FILE: what" (txt), or rows of file and
// problem (csv, json), written as they are found.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "report/formats/output_stream.hpp"
#include "report/formats/table.hpp"

namespace report {

class findings {
  public:
    findings(format f, output_stream& out);

    void begin();
    void add(std::string_view file, std::string_view problem);
    void finish();
    std::size_t count() const { return count_; }

  private:
    format format_;
    output_stream& out_;
    std::optional<table_writer> table_;
    std::string line_;
    std::size_t count_ = 0;
};

}  // namespace report
