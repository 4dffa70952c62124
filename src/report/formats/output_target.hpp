// Where a report goes: standard output, or the file named by -o. A plain
// file is written whole or not at all: the report goes to a new file beside
// it, which is flushed and renamed over the name only once every byte is
// written; on any failure, or a signal that ends the program, the new file
// is removed and the old one (if any) stays as it was. Anything else at the
// name (a link, /dev/stdout, a FIFO) is written through as it is. A file of
// the register is never written, whatever name leads to it.
#pragma once

#include <string>

#include "report/register_snapshot.hpp"
#include "storage/file.hpp"
#include "storage/status.hpp"

namespace report {

class output_target {
  public:
    output_target() = default;
    output_target(const output_target&) = delete;
    output_target& operator=(const output_target&) = delete;
    ~output_target();

    [[nodiscard]] storage::status open_standard_output();
    // path is taken from where the program started. Refused with
    // is_register_refusal() when it leads to a file of the register.
    [[nodiscard]] storage::status open_file(const std::string& path, const register_paths& reg);

    storage::file& file() { return out_; }

    // Makes the written report the file's content (flush, close, rename).
    [[nodiscard]] storage::status commit();

  private:
    [[nodiscard]] storage::status begin_replacement(mode_t mode);

    storage::file out_;
    std::string path_;
    std::string temp_;  // the new file until it is renamed; empty otherwise
};

bool is_register_refusal(const storage::status& s);

}  // namespace report
