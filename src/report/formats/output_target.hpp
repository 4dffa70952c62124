// Where a report goes: standard output, or the file named by -o. A plain
// file, or the one a link there leads to, is written whole or not at all
// (storage/whole_file.hpp): on any failure, or a signal that ends the
// program, the old one (if any) stays as it was. Standard output, a FIFO or
// a device is written through as it is. A file of the register is never
// written, whatever name leads to it.
#pragma once

#include <optional>
#include <string>

#include "report/register_snapshot.hpp"
#include "storage/file.hpp"
#include "storage/status.hpp"
#include "storage/whole_file.hpp"

namespace report {

class output_target {
  public:
    output_target() = default;
    output_target(const output_target&) = delete;
    output_target& operator=(const output_target&) = delete;

    [[nodiscard]] storage::status open_standard_output();
    // path is taken from where the program started. Refused with
    // error_kind::register_file when it leads to a file of the register.
    [[nodiscard]] storage::status open_file(const std::string& path, const register_paths& reg);

    storage::file& file() { return replacing_ ? replacement_.out() : stream_; }

    // Makes the written report the file's content.
    [[nodiscard]] storage::status commit();

    // -o as given, or "standard output".
    const std::string& name() const { return name_; }
    bool is_standard_output() const { return standard_output_; }
    // A file written whole, rather than a stream.
    bool replacing() const { return replacing_; }
    // replacing(): whether a file was at the name before, and whether the
    // new one has taken its name.
    bool file_was_there() const { return replaced_.has_value(); }
    bool renamed() const { return replacement_.renamed(); }
    // s, a failed call on the output, with the output's name.
    storage::status given_name(storage::status s) const;

  private:
    storage::whole_file replacement_;
    std::optional<storage::file_identity> replaced_;  // the old file's, when there was one
    bool replacing_ = false;
    bool standard_output_ = false;
    std::string name_;
    storage::file stream_;
};

}  // namespace report
