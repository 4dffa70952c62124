#include "report/formats/output_target.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "process/start_program.hpp"
#include "storage/register_output.hpp"
#include "storage/write_place.hpp"

namespace report {

storage::status output_target::open_standard_output() {
    // Closed when the program started: /dev/null stands in for it.
    if (process::closed_at_start(STDOUT_FILENO))
        return storage::status::failure("write to", "standard output", EBADF);
    const int fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return storage::status::failure("write to", "standard output", errno);
    stream_ = storage::file(fd, "standard output");
    return storage::status::success();
}

storage::status output_target::open_file(const std::string& path, const register_paths& reg) {
    if (storage::register_file_at(path, reg.scope())) {
        return storage::status::refusal(storage::error_kind::register_file, path);
    }
    storage::result<storage::write_place> place = storage::place_of(path);
    if (!place.ok()) return place.error;
    switch (place.value.kind) {
        case storage::place_kind::standard_output:
            return open_standard_output();
        case storage::place_kind::stream: {
            storage::result<storage::file> opened = storage::open_stream(place.value.path);
            if (!opened.ok()) return opened.error;
            stream_ = std::move(opened.value);
            return storage::status::success();
        }
        case storage::place_kind::plain_file:
            replaced_ = place.value.identity;
            break;
        case storage::place_kind::new_file:
            break;
    }
    replacing_ = true;
    return replacement_.begin_beside(place.value.path);
}

storage::status output_target::commit() {
    if (replacing_) return replacement_.commit(replaced_);
    return stream_.close();
}

}  // namespace report
