// Data folders for the benchmarks: record files of a chosen number of
// records, made in a temporary folder that is removed again at the end.
// Any failure here ends the program with a message: a benchmark without its
// data has nothing to say.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace bench {

[[noreturn]] void die(const std::string& what);

// A fresh folder under $TMPDIR (or /tmp), removed with all it holds, also
// by die(). One at a time.
class temp_dir {
public:
    temp_dir();
    ~temp_dir();
    temp_dir(const temp_dir&) = delete;
    temp_dir& operator=(const temp_dir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Customer i (1..n) is "customer i"; bill i is customer i's, with 100 units
// at 2.5. So the last record of either file carries the number n.
void write_customers(const std::string& path, std::int32_t n);
void write_bills(const std::string& path, std::int32_t n);

// cust.txt, bill1.txt and both counters, in dir (which must exist). The
// files are flushed, so that no writeback runs under a measurement.
void make_data_folder(const std::string& dir, std::int32_t n);

// A settings file for user "bench", password "secret", hashed with the
// strongest method (prefix null) or the one named by prefix ("$6$").
void write_settings(const std::string& dir, const char* prefix, unsigned long rounds);
inline constexpr const char* bench_user = "bench";
inline constexpr const char* bench_password = "secret";

off_t file_size(const std::string& path);

}  // namespace bench
