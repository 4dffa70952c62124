#include "edit/record_rewrite.hpp"

#include <fcntl.h>

#include "storage/plain_file.hpp"

namespace edit {

storage::status record_rewrite::begin(const char* path, const char* temp, std::size_t record_size) {
    if (storage::status s = reader_.open(path, record_size); !s.ok()) return s;
    if (reader_.exists()) {
        storage::result<storage::file_identity> identity = reader_.handle().identity();
        if (!identity.ok()) return identity.error;
        old_ = identity.value;
    }
    return out_.begin(path, temp);
}

storage::status record_rewrite::commit() {
    return out_.commit(old_);
}

storage::status check_writable(const char* path) {
    storage::result<storage::file> f = storage::open_plain_file(path, O_RDWR, 0);
    if (!f.ok()) return f.error;
    return f.value.close();
}

}  // namespace edit
