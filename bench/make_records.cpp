// make_records DIR N [--newest-removed]: a data folder of N customers and N
// bills (see record_files.hpp), for the runs under callgrind and the
// report's times; with --newest-removed, numbered as after a removal of the
// newest customer and a registration.
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "guarded_main.hpp"
#include "record_files.hpp"

int main(int argc, char** argv) {
    return bench::guarded_main("make_records", [&] {
        const bool gap = argc == 4 && std::string(argv[3]) == "--newest-removed";
        if (argc != 3 && !gap) support::fail("usage: make_records DIR N [--newest-removed]");
        long n = std::strtol(argv[2], nullptr, 10);
        if (n < 1 || n > 100000000) support::fail("N must be from 1 to 100000000");
        if (::mkdir(argv[1], 0700) < 0 && errno != EEXIST)
            support::fail_errno(std::string("mkdir ") + argv[1]);
        bench::make_data_folder(
            argv[1], static_cast<std::int32_t>(n),
            gap ? bench::numbering::newest_removed : bench::numbering::one_by_one);
        return 0;
    });
}
