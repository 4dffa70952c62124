// Linked into every program of a coverage build only. A test may run a
// program under a file size or address space limit of its own (a soft
// one); the counts written at exit need more room than that. Runs just
// before the counts are written, which happens at priority 100.
#include <sys/resource.h>

namespace {

void lift_soft_limit(int resource) {
    struct rlimit limit {};
    if (::getrlimit(resource, &limit) != 0) return;
    limit.rlim_cur = limit.rlim_max;
    (void)::setrlimit(resource, &limit);
}

__attribute__((destructor(101))) void before_counts_are_written() {
    lift_soft_limit(RLIMIT_FSIZE);
    lift_soft_limit(RLIMIT_AS);
}

}  // namespace
