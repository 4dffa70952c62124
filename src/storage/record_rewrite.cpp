#include "storage/record_rewrite.hpp"

#include <fcntl.h>

#include "storage/plain_file.hpp"

namespace storage {

status record_rewrite::begin(const char* path, const char* temp, std::size_t record_size,
                             int flags) {
    if (status s = reader_.open(path, record_size, flags); !s.ok()) return s;
    if (reader_.exists()) {
        result<file_identity> identity = reader_.handle().identity();
        if (!identity.ok()) return identity.error;
        old_ = identity.value;
    }
    return out_.begin(path, temp);
}

status record_rewrite::commit() {
    return out_.commit(old_);
}

status check_writable(const char* path) {
    result<file> f = open_plain_file(path, O_RDWR, 0);
    if (!f.ok()) return f.error;
    return f.value.close();
}

}  // namespace storage
