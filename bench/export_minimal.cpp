// export_minimal [--decimals D] csv|json BILL-FILE: the least a program must
// do to export the bills, for the report's exports to be measured against.
// It reads the file in large blocks, formats each row with std::to_chars
// into one buffer and writes the buffer out when it is nearly full; with
// fewer than six decimals it rounds each six-decimal amount's digits where
// they stand. It knows the benchmark's data and nothing more: names that
// need no quoting or escaping, prices and totals that are finite and not
// below zero. On that data its output is byte for byte the report's
// (export_bench checks this before it measures).
#include <fcntl.h>

#include <charconv>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "guarded_main.hpp"
#include "storage/coding.hpp"
#include "storage/file.hpp"

namespace {

constexpr std::size_t records_a_read = 32 * 1024;
constexpr std::size_t out_bytes = 1024 * 1024;
constexpr std::size_t row_room = 256;  // more than any row takes

struct row_format {
    std::string_view header;
    std::string_view keys[6];  // what goes before each field
    std::string_view row_end;
    std::string_view footer;  // after the last row
    std::string_view empty;   // when there is no row
};

constexpr row_format csv = {
    "bill,customer,name,price,units,total\r\n", {"", ",", ",", ",", ",", ","}, "\r\n", "", ""};
constexpr row_format json = {
    "",
    {"{\"bill\":", ",\"customer\":", ",\"name\":\"", "\",\"price\":", ",\"units\":", ",\"total\":"},
    "}",
    "\n]\n",
    "[]\n"};

class writer {
  public:
    writer() : buf_(new char[out_bytes]) {}
    char* room() {
        if (used_ + row_room > out_bytes) flush();
        return buf_.get() + used_;
    }
    void done(char* end) { used_ = static_cast<std::size_t>(end - buf_.get()); }
    void put(std::string_view s) { done(append(room(), s)); }
    void flush() {
        storage::status s = out_.write_all(buf_.get(), used_);
        if (!s.ok()) support::fail(storage::describe(s));
        used_ = 0;
    }
    static char* append(char* p, std::string_view s) {
        std::memcpy(p, s.data(), s.size());
        return p + s.size();
    }

  private:
    storage::file out_{1, "standard output"};
    std::unique_ptr<char[]> buf_;
    std::size_t used_ = 0;
};

// The six-decimal amount that ends at end, rounded to decimals places half
// away from zero: the first digit dropped decides, and a carry runs left.
char* round_amount(char* begin, char* end, int decimals) {
    if (decimals >= 6) return end;
    char* point = end - 7;
    const bool up = point[1 + decimals] >= '5';
    end = decimals == 0 ? point : point + 1 + decimals;
    char* p = end;
    while (up && p != begin) {
        --p;
        if (*p == '.') continue;
        if (*p != '9') {
            ++*p;
            return end;
        }
        *p = '0';
    }
    if (!up) return end;
    std::memmove(begin + 1, begin, static_cast<std::size_t>(end - begin));
    *begin = '1';
    return end + 1;
}

char* put_amount(char* p, double amount, int decimals) {
    char* end = std::to_chars(p, p + 64, amount, std::chars_format::fixed, 6).ptr;
    return round_amount(p, end, decimals);
}

char* put_row(char* p, const row_format& f, const unsigned char* image, bool first, int decimals) {
    if (&f == &json) p = writer::append(p, first ? "[\n" : ",\n");
    p = writer::append(p, f.keys[0]);
    p = std::to_chars(p, p + 16, storage::decode_int32(image + storage::bill_layout::number)).ptr;
    p = writer::append(p, f.keys[1]);
    p = std::to_chars(p, p + 16,
                      storage::decode_int32(image + storage::bill_layout::customer_number))
            .ptr;
    p = writer::append(p, f.keys[2]);
    const char* name = reinterpret_cast<const char*>(image + storage::bill_layout::name);
    p = writer::append(p, {name, strnlen(name, storage::name_field_size)});
    p = writer::append(p, f.keys[3]);
    const double price = storage::decode_float(image + storage::bill_layout::price);
    p = put_amount(p, price, decimals);
    p = writer::append(p, f.keys[4]);
    const std::int32_t units = storage::decode_int32(image + storage::bill_layout::units);
    p = std::to_chars(p, p + 16, units).ptr;
    p = writer::append(p, f.keys[5]);
    p = put_amount(p, price * units, decimals);
    return writer::append(p, f.row_end);
}

int export_bills(const row_format& f, const char* path, int decimals) {
    auto [s, in] = storage::file::open(path, O_RDONLY, 0);
    if (!s.ok()) support::fail(storage::describe(s));
    constexpr std::size_t size = storage::bill_layout::size;
    std::unique_ptr<unsigned char[]> records(new unsigned char[records_a_read * size]);
    writer out;
    out.put(f.header);
    bool first = true;
    for (;;) {
        storage::result<std::size_t> got = in.read_full(records.get(), records_a_read * size);
        if (!got.ok()) support::fail(storage::describe(got.error));
        for (std::size_t i = 0; i + size <= got.value; i += size) {
            out.done(put_row(out.room(), f, records.get() + i, first, decimals));
            first = false;
        }
        if (got.value < records_a_read * size) break;
    }
    out.put(first ? f.empty : f.footer);
    out.flush();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return bench::guarded_main("export_minimal", [&] {
        int decimals = 6;
        int at = 1;
        if (argc == 5 && std::string_view(argv[1]) == "--decimals") {
            const std::string_view d = argv[2];
            if (d.size() != 1 || d[0] < '0' || d[0] > '6')
                support::fail("export_minimal: --decimals takes 0 to 6");
            decimals = d[0] - '0';
            at = 3;
        }
        const std::string format = argc == at + 2 ? argv[at] : "";
        if (format != "csv" && format != "json")
            support::fail("usage: export_minimal [--decimals D] csv|json FILE");
        return export_bills(format == "csv" ? csv : json, argv[at + 1], decimals);
    });
}
