/*
 * Joins a fixed table of classic signals with the real-time range, and finds a signal's name by
 * searching that joined list.
 */
#include "signal_kinds.hpp"

#include <signal.h>

namespace support {
namespace {

const named_signal classic[] = {
    {"HUP", SIGHUP},       {"INT", SIGINT},   {"QUIT", SIGQUIT}, {"TERM", SIGTERM},
    {"USR1", SIGUSR1},     {"USR2", SIGUSR2}, {"ALRM", SIGALRM}, {"VTALRM", SIGVTALRM},
    {"PROF", SIGPROF},     {"XCPU", SIGXCPU}, {"POLL", SIGPOLL}, {"PWR", SIGPWR},
    {"STKFLT", SIGSTKFLT},
};

std::string real_time_name(int sig) {
    // For SIGRTMIN + 3 this gives RTMINplus3; a plus sign would not be allowed in a Google Test
    // name.
    return sig == SIGRTMIN ? "RTMIN" : "RTMINplus" + std::to_string(sig - SIGRTMIN);
}

}  // namespace

std::vector<named_signal> every_ending_signal() {
    std::vector<named_signal> all(std::begin(classic), std::end(classic));
    // The C library may fix these two bounds only at run time, so the range is walked here and not
    // listed in the table.
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) all.push_back({real_time_name(sig), sig});
    return all;
}

std::vector<named_signal> one_ending_signal_of_each_kind() {
    return {{"INT", SIGINT},   {"HUP", SIGHUP}, {"USR1", SIGUSR1},
            {"ALRM", SIGALRM}, {"PWR", SIGPWR}, {"RTMIN", SIGRTMIN}};
}

std::string signal_name(int sig) {
    for (const named_signal& s : every_ending_signal()) {
        if (s.number == sig) return s.name;
    }
    // SIGKILL, for one, is not in the list and comes out as "9".
    return std::to_string(sig);
}

}  // namespace support
