#include "import/sheet_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "front/streams.hpp"
#include "storage/file.hpp"

namespace import {
namespace {

constexpr std::size_t chunk = 64 * 1024;

storage::result<std::string> read_standard_input() {
    std::string bytes;
    const auto buf = std::make_unique<char[]>(chunk);
    for (;;) {
        const ssize_t n = front::read_input(STDIN_FILENO, buf.get(), chunk);
        if (n < 0) return {storage::status::failure("read", sheet_name("-"), errno)};
        if (n == 0) return {.value = std::move(bytes)};
        bytes.append(buf.get(), static_cast<std::size_t>(n));
    }
}

}  // namespace

std::string sheet_name(const std::string& given) {
    return given == "-" ? "standard input" : given;
}

storage::result<std::string> read_sheet_file(const std::string& given) {
    if (given == "-") return read_standard_input();
    // O_NOCTTY: a terminal named as the sheet never becomes ours.
    storage::result<storage::file> f = storage::file::open(given.c_str(), O_RDONLY | O_NOCTTY, 0);
    if (!f.ok()) return {f.error};
    std::string bytes;
    // A plain file's size: the bytes are not moved as they grow. A pipe or
    // a device says 0, and grows them as it is read.
    const storage::result<off_t> size = f.value.size();
    if (!size.ok()) return {size.error};
    if (size.value > 0) bytes.reserve(static_cast<std::size_t>(size.value));
    const auto buf = std::make_unique<char[]>(chunk);
    for (;;) {
        storage::result<std::size_t> got = f.value.read_some(buf.get(), chunk);
        if (!got.ok()) return {got.error};
        if (got.value == 0) break;
        bytes.append(buf.get(), got.value);
    }
    if (storage::status s = f.value.close(); !s.ok()) return {s};
    return {.value = std::move(bytes)};
}

}  // namespace import
