// crypt_timer PASSWORD HASH: the time of one crypt_rn of PASSWORD with HASH
// as setting, in seconds, measured in a fresh process as the program's own
// check is. Exit status 1 when the result is not HASH.
#include <crypt.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

double now_seconds() {
    struct timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    // Zeroed and on the heap, as the program holds it.
    std::unique_ptr<crypt_data, decltype(&std::free)> data(
        static_cast<crypt_data*>(std::calloc(1, sizeof(crypt_data))), &std::free);
    if (!data) return 2;
    double t0 = now_seconds();
    const char* result = crypt_rn(argv[1], argv[2], data.get(), sizeof(crypt_data));
    double t = now_seconds() - t0;
    if (result == nullptr || std::strcmp(result, argv[2]) != 0) return 1;
    std::printf("%.9f\n", t);
    return 0;
}
