#include "record_files.hpp"

#include <crypt.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "storage/coding.hpp"
#include "storage/file.hpp"
#include "storage/records.hpp"

namespace bench {
namespace {

// Records are encoded this many at a time and written in one call.
constexpr std::int32_t batch = 8192;

void write_file(const std::string& path, const void* data, std::size_t n) {
    auto [s, f] = storage::file::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (s.ok()) s = f.write_all(data, n);
    if (s.ok()) s = f.sync();
    if (s.ok()) s = f.close();
    if (!s.ok()) die(storage::describe(s));
}

template <class Encode>
void write_records(const std::string& path, std::int32_t n, std::size_t size, Encode encode_one) {
    auto [s, f] = storage::file::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<unsigned char> buf(static_cast<std::size_t>(batch) * size);
    for (std::int32_t first = 1; s.ok() && first <= n; first += batch) {
        std::int32_t count = std::min(batch, n - first + 1);
        for (std::int32_t i = 0; i < count; ++i) {
            encode_one(first + i, buf.data() + static_cast<std::size_t>(i) * size);
        }
        s = f.write_all(buf.data(), static_cast<std::size_t>(count) * size);
    }
    if (s.ok()) s = f.sync();
    if (s.ok()) s = f.close();
    if (!s.ok()) die(storage::describe(s));
}

storage::name_field name_of(std::int32_t i) {
    char text[storage::name_field_size];
    int n = std::snprintf(text, sizeof text, "customer %d", i);
    return storage::make_name({text, static_cast<std::size_t>(n)});
}

int remove_entry(const char* path, const struct stat*, int, struct FTW*) {
    return ::remove(path);
}

void remove_tree(const std::string& path) {
    (void)::nftw(path.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

// The folder of the temp_dir alive, if any: die() does not unwind the stack.
std::string* live_temp_dir = nullptr;

}  // namespace

void die(const std::string& what) {
    std::fprintf(stderr, "bench: %s\n", what.c_str());
    if (live_temp_dir != nullptr) remove_tree(*live_temp_dir);
    std::exit(1);
}

temp_dir::temp_dir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") +
                          "/tessarin-bench.XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) die("mkdtemp " + pattern + ": " + std::strerror(errno));
    path_ = pattern;
    live_temp_dir = &path_;
}

temp_dir::~temp_dir() {
    live_temp_dir = nullptr;
    remove_tree(path_);
}

void write_customers(const std::string& path, std::int32_t n) {
    write_records(path, n, storage::customer_layout::size, [](std::int32_t i, unsigned char* dst) {
        storage::customer c;
        c.name = name_of(i);
        c.number = i;
        c.price = 2.5f;
        storage::customer_image image = storage::encode(c);
        std::memcpy(dst, image.data(), image.size());
    });
}

void write_bills(const std::string& path, std::int32_t n) {
    write_records(path, n, storage::bill_layout::size, [](std::int32_t i, unsigned char* dst) {
        storage::bill b;
        b.number = i;
        b.customer_number = i;
        b.name = name_of(i);
        b.price = 2.5f;
        b.units = 100;
        storage::bill_image image = storage::encode(b);
        std::memcpy(dst, image.data(), image.size());
    });
}

void make_data_folder(const std::string& dir, std::int32_t n) {
    write_customers(dir + "/" + storage::customer_file, n);
    write_bills(dir + "/" + storage::bill_file, n);
    std::string last = std::to_string(n);
    write_file(dir + "/" + storage::customer_counter_file, last.data(), last.size());
    write_file(dir + "/" + storage::bill_counter_file, last.data(), last.size());
}

void write_settings(const std::string& dir, const char* prefix, unsigned long rounds) {
    char salt[CRYPT_GENSALT_OUTPUT_SIZE];
    if (crypt_gensalt_rn(prefix, rounds, nullptr, 0, salt, sizeof salt) == nullptr) {
        die(std::string("crypt_gensalt_rn: ") + std::strerror(errno));
    }
    struct crypt_data data {};
    const char* hash = crypt_rn(bench_password, salt, &data, sizeof data);
    if (hash == nullptr || hash[0] == '*') die("crypt_rn failed");
    std::string text = std::string("user = ") + bench_user + "\npassword_hash = " + hash + "\n";
    write_file(dir + "/tessarin.conf", text.data(), text.size());
}

off_t file_size(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) < 0) die("stat " + path + ": " + std::strerror(errno));
    return st.st_size;
}

}  // namespace bench
