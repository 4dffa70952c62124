/*
 * Builds the synthetic customer and bill files by encoding records through the storage layouts
 * into one buffer, which is written out block by block, so memory stays bounded whatever the
 * record count. Both files take the customer's number from the same function, so bill i refers to
 * the i-th customer under either numbering. The two counters are then written as plain decimal
 * text without a newline, and they must agree with the last records.
 */
#include "record_files.hpp"

#include <fcntl.h>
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
#include "support/failure.hpp"

namespace bench {
namespace {

// Records are encoded this many at a time and written in one call.
constexpr std::int32_t batch = 8192;

void write_file(const std::string& path, const void* data, std::size_t n) {
    auto [s, f] = storage::file::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (s.ok()) s = f.write_all(data, n);
    if (s.ok()) s = f.sync();
    if (s.ok()) s = f.close();
    if (!s.ok()) support::fail(storage::describe(s));
}

template <class Encode>
void write_records(const std::string& path, std::int32_t n, std::size_t size, Encode encode_one) {
    // The status s carries the first failure through to the end: each later step runs only while
    // it is ok, so the error reported is the original one.
    auto [s, f] = storage::file::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<unsigned char> buf(static_cast<std::size_t>(batch) * size);
    for (std::int32_t first = 1; s.ok() && first <= n; first += batch) {
        // The last batch may be short: with n = 10000, the first holds 8192 records and the second
        // 1808. Only count records are written, so what an earlier batch left in the buffer's tail
        // stays out of the file.
        std::int32_t count = std::min(batch, n - first + 1);
        for (std::int32_t i = 0; i < count; ++i) {
            encode_one(first + i, buf.data() + static_cast<std::size_t>(i) * size);
        }
        s = f.write_all(buf.data(), static_cast<std::size_t>(count) * size);
    }
    if (s.ok()) s = f.sync();
    if (s.ok()) s = f.close();
    if (!s.ok()) support::fail(storage::describe(s));
}

storage::name_field name_of(std::int32_t i) {
    char text[storage::name_field_size];
    int n = std::snprintf(text, sizeof text, "customer %d", i);
    return storage::make_name({text, static_cast<std::size_t>(n)});
}

// The number of the i-th customer of n.
std::int32_t customer_number(std::int32_t i, std::int32_t n, numbering numbers) {
    // With n = 10 and newest_removed, customers 1 to 9 keep their numbers and the tenth gets 11.
    return numbers == numbering::newest_removed && i == n ? n + 1 : i;
}

}  // namespace

void write_customers(const std::string& path, std::int32_t n, numbering numbers) {
    write_records(path, n, storage::customer_layout::size, [&](std::int32_t i, unsigned char* dst) {
        storage::customer c;
        c.number = customer_number(i, n, numbers);
        // The name follows the number, not the position, so the bill's copy matches after a gap
        // too.
        c.name = name_of(c.number);
        c.price = 2.5f;
        storage::customer_image image = storage::encode(c);
        std::memcpy(dst, image.data(), image.size());
    });
}

void write_bills(const std::string& path, std::int32_t n, numbering numbers) {
    write_records(path, n, storage::bill_layout::size, [&](std::int32_t i, unsigned char* dst) {
        storage::bill b;
        b.number = i;
        b.customer_number = customer_number(i, n, numbers);
        b.name = name_of(b.customer_number);
        b.price = 2.5f;
        b.units = 100;
        storage::bill_image image = storage::encode(b);
        std::memcpy(dst, image.data(), image.size());
    });
}

void make_data_folder(const std::string& dir, std::int32_t n, numbering numbers) {
    write_customers(dir + "/" + storage::customer_file, n, numbers);
    write_bills(dir + "/" + storage::bill_file, n, numbers);
    // The counters can differ: for n = 10 with newest_removed, customers stand at 11 and bills at
    // 10.
    const std::string last_customer = std::to_string(customer_number(n, n, numbers));
    const std::string last_bill = std::to_string(n);
    write_file(dir + "/" + storage::customer_counter_file, last_customer.data(),
               last_customer.size());
    write_file(dir + "/" + storage::bill_counter_file, last_bill.data(), last_bill.size());
}

off_t file_size(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) < 0) support::fail_errno("stat " + path);
    return st.st_size;
}

}  // namespace bench
