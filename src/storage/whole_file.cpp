#include "storage/whole_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "process/retry_on_eintr.hpp"
#include "storage/new_file_mode.hpp"
#include "storage/sys.hpp"
#include "storage/temporary_names.hpp"

namespace storage {
namespace {

// Made afresh, never through a link, and only the owner's until commit.
constexpr int temp_flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
constexpr mode_t private_mode = 0600;

// Names of its own beside a target are tried until one is free.
constexpr int name_attempts = 100;

// A replacement is data, never a program: a set-id or execute bit that
// someone else put on the old file would make the new one, which belongs to
// whoever runs the change, a program that runs as them.
constexpr mode_t data_bits = 0666;

// Clerks may be separate users sharing a group: a replacement readable or
// writable by fewer of them than before would lock the others out. Owner
// and group go first, as changing them may clear set-id bits.
status keep_identity(file& out, const file_identity& old) {
    // Only root may give a file away; to anyone else the old owner is
    // either themselves already or out of reach.
    const uid_t owner = ::geteuid() == 0 ? old.owner : static_cast<uid_t>(-1);
    if (status s = out.set_owner(owner, old.group); !s.ok()) return s;
    return out.set_mode(old.mode & data_bits);
}

std::uint64_t mixed(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

std::uint64_t first_state() {
    struct timespec now {};
    (void)::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::uint64_t>(now.tv_nsec) ^
           (static_cast<std::uint64_t>(now.tv_sec) << 20) ^
           (static_cast<std::uint64_t>(::getpid()) << 40);
}

// Six letters or digits, others at each call.
std::string unique_suffix() {
    static constexpr char symbols[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::uint64_t state = first_state();
    state += 0x9E3779B97F4A7C15u;
    std::uint64_t bits = mixed(state);
    std::string suffix(6, '0');
    for (char& c : suffix) {
        c = symbols[bits % (sizeof symbols - 1)];
        bits /= sizeof symbols - 1;
    }
    return suffix;
}

// Only a hint: the flush in commit makes the file durable, so its result
// does not matter.
void start_writeback(const file& out, off_t from, off_t to) {
#ifdef SYNC_FILE_RANGE_WRITE
    (void)::sync_file_range(out.fd(), from, to - from, SYNC_FILE_RANGE_WRITE);
#else
    (void)out, (void)from, (void)to;
#endif
}

constexpr off_t writeback_step = 1024 * 1024;

// As start_writeback, a hint whose result does not matter.
void set_aside(const file& out, off_t bytes) {
#ifdef FALLOC_FL_KEEP_SIZE
    if (bytes > 0) (void)::fallocate(out.fd(), FALLOC_FL_KEEP_SIZE, 0, bytes);
#else
    (void)out, (void)bytes;
#endif
}

}  // namespace

whole_file::~whole_file() {
    if (temp_.empty() || renamed_) return;
    temporary_names_held held;
    (void)out_.close();
    (void)remove_if_exists(temp_.c_str());
    forget_temporary(temp_.c_str());
}

// 0, or the errno of the failure.
int whole_file::create(std::string temp, std::string shown) {
    temporary_names_held held;
    const int fd =
        process::retry_on_eintr([&] { return sys().open(temp.c_str(), temp_flags, private_mode); });
    if (fd < 0) return errno;
    out_ = file(fd, std::move(shown));
    if (int err = note_temporary(temp.c_str()); err != 0) {
        (void)out_.close();
        (void)sys().unlink(temp.c_str());
        return err;
    }
    temp_ = std::move(temp);
    return 0;
}

status whole_file::begin(const char* target, const char* temp) {
    target_ = target;
    named_by_target_ = false;
    if (status s = remove_if_exists(temp); !s.ok()) return s;
    if (int err = create(temp, temp); err != 0) return status::failure("open", temp, err);
    return status::success();
}

status whole_file::begin_beside(const std::string& target) {
    target_ = target;
    named_by_target_ = true;
    int err = EEXIST;
    for (int attempt = 0; attempt < name_attempts && err == EEXIST; ++attempt) {
        err = create(target + '.' + unique_suffix(), target);
    }
    if (err != 0) return status::failure("create a file beside it", target, err);
    return status::success();
}

void whole_file::reserve(off_t bytes) {
    set_aside(out_, bytes);
}

status whole_file::write(const void* bytes, std::size_t n) {
    if (status s = out_.write_all(bytes, n); !s.ok()) return s;
    written_ += static_cast<off_t>(n);
    if (written_ - handed_to_disk_ >= writeback_step) {
        start_writeback(out_, handed_to_disk_, written_);
        handed_to_disk_ = written_;
    }
    return status::success();
}

status whole_file::commit(const std::optional<file_identity>& replaced) {
    if (!replaced) return commit_with_bits(new_file_mode(target_.c_str()));
    if (status s = keep_identity(out_, *replaced); !s.ok()) return s;
    return finish();
}

status whole_file::commit_with_bits(mode_t bits) {
    if (status s = out_.set_mode(bits & data_bits); !s.ok()) return s;
    return finish();
}

status whole_file::finish() {
    if (status s = out_.sync(); !s.ok()) return s;
    if (status s = out_.close(); !s.ok()) return s;
    {
        temporary_names_held held;
        if (sys().rename(temp_.c_str(), target_.c_str()) < 0) {
            const int err = errno;
            if (named_by_target_) return status::failure("replace", target_, err);
            return status::failure("rename", temp_, err);
        }
        renamed_ = true;
        forget_temporary(temp_.c_str());
    }
    // The rename lasts only once the folder is flushed.
    const std::string folder = folder_of(target_);
    status s = sync_directory(folder.c_str());
    if (!s.ok() && named_by_target_) return status::failure("flush its folder", target_, s.err);
    return s;
}

status write_whole_file(const char* target, const char* temp, std::string_view bytes,
                        const std::optional<file_identity>& replaced) {
    whole_file replacement;
    if (status s = replacement.begin(target, temp); !s.ok()) return s;
    if (status s = replacement.write(bytes); !s.ok()) return s;
    return replacement.commit(replaced);
}

}  // namespace storage
