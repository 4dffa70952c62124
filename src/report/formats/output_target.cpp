/*
 * Settles where the report goes and keeps that place ready until commit(). An open call leaves
 * either an open file in stream_ or a replacement begun beside the target with replacing_ set, and
 * file() and commit() pick between the two by that flag. One open call comes first, then the
 * writing through file(), then commit().
 */
#include "report/formats/output_target.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "front/messages.hpp"
#include "front/streams.hpp"
#include "storage/register_output.hpp"
#include "storage/write_place.hpp"

namespace report {

storage::status output_target::open_standard_output() {
    name_ = front::standard_output_name;
    standard_output_ = true;
    storage::result<storage::file> out = front::standard_output();
    if (!out.ok()) return out.error;
    stream_ = std::move(out.value);
    return storage::status::success();
}

storage::status output_target::open_file(const std::string& path, const register_paths& reg) {
    name_ = path;
    if (storage::register_file_at(path, reg.scope())) {
        return storage::status::refusal(storage::error_kind::register_file, path);
    }
    storage::result<storage::write_place> place = storage::place_of(path);
    if (!place.ok()) return place.error;
    switch (place.value.kind) {
        case storage::place_kind::standard_output:
            // From here name_ is that of standard output, no longer the path, so messages name the
            // place really written to.
            return open_standard_output();
        case storage::place_kind::stream: {
            storage::result<storage::file> opened = storage::open_stream(place.value.path);
            if (!opened.ok()) return opened.error;
            stream_ = std::move(opened.value);
            return storage::status::success();
        }
        case storage::place_kind::plain_file:
            // commit() is given this identity; for a new file it stays empty, which is how
            // file_was_there() tells the two apart.
            replaced_ = place.value.identity;
            break;
        case storage::place_kind::new_file:
            break;
    }
    replacing_ = true;
    return given_name(replacement_.begin_beside(place.value.path));
}

storage::status output_target::commit() {
    if (replacing_) return given_name(replacement_.commit(replaced_));
    return stream_.close();
}

storage::status output_target::given_name(storage::status s) const {
    return front::named(std::move(s), name_);
}

}  // namespace report
