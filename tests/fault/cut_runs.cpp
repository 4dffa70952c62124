/*
 * Starts a program in one data folder, typing the login keys ahead of the scenario's own, and
 * keeps the call log in a second folder, apart from the data files. A run does not reset the data
 * folder, so run_real carries on from what a cut run_faulty left there. plain_calls is the one
 * that restores the folder first.
 */
#include "cut_runs.hpp"

#include <algorithm>
#include <stdexcept>

#include "support/login_settings.hpp"

namespace fault {
namespace {

const support::login_settings_file& login() {
    // Made on first use and shared by the runs of this process.
    static const support::login_settings_file instance;
    return instance;
}

}  // namespace

support::run_result cut_runs::run(const char* program, const std::string& keys,
                                  const std::string& at, const std::string& kind) {
    // A run that writes no log then reads as "(none)", not as the calls of the run before.
    logs_.remove("calls.log");
    support::launch_options options{.argv = {program},
                                    .folder = data_.path(),
                                    .env = {{"TESSARIN_CONFIG", login().path()},
                                            {"TESSARIN_FAULT_LOG", logs_.file("calls.log")},
                                            {"TESSARIN_FAULT_AT", at},
                                            {"TESSARIN_FAULT_KIND", kind}}};
    return support::run(options, login().keys() + keys);
}

support::run_result cut_runs::run_faulty(const std::string& keys, long at,
                                         const std::string& kind) {
    // An at of 0 goes out as an empty value, 7 as "7".
    return run(TESSARIN_FAULTY, keys, at == 0 ? "" : std::to_string(at), kind);
}

support::run_result cut_runs::run_real(const std::string& keys) {
    return run(TESSARIN_PROGRAM, keys, "", "");
}

std::vector<seam_call> cut_runs::plain_calls(const scenario& sc) {
    data_.restore(sc.before);
    (void)run_faulty(sc.keys);
    return read_seam_log(logs_.file("calls.log"));
}

std::string cut_runs::calls_made() const {
    return logs_.read("calls.log").value_or("(none)");
}

const scenario& scenario_named(const std::string& name) {
    const std::vector<scenario>& all = all_scenarios();
    auto it =
        std::find_if(all.begin(), all.end(), [&](const scenario& s) { return s.name == name; });
    if (it == all.end()) throw std::invalid_argument("no scenario " + name);
    return *it;
}

}  // namespace fault
