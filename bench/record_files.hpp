// Data folders for the benchmarks: record files of a chosen number of
// records, written by the program's own storage code. A failure here is a
// support::failure (see guarded_main.hpp).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "support/login_settings.hpp"

namespace bench {

// How the customers are numbered: 1 to n, or as after a removal of the
// newest customer and a registration, 1 to n - 1 and n + 1 (a gap at n).
enum class numbering { one_by_one, newest_removed };

// Customer i (1..n) is the i-th record, "customer i"; bill i is the i-th
// customer's, with 100 units at 2.5. So the last bill is numbered n.
void write_customers(const std::string& path, std::int32_t n,
                     numbering numbers = numbering::one_by_one);
void write_bills(const std::string& path, std::int32_t n,
                 numbering numbers = numbering::one_by_one);

// cust.txt, bill1.txt and both counters, in dir (which must exist). The
// files are flushed, so that no writeback runs under a measurement.
void make_data_folder(const std::string& dir, std::int32_t n,
                      numbering numbers = numbering::one_by_one);

// The login the probes type; its settings are written with support's writer.
inline const support::login bench_login{"bench", "secret"};

off_t file_size(const std::string& path);

}  // namespace bench
