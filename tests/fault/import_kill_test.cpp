// A month's 20,000 readings imported while the same sheet is imported
// beside it, the first import killed with SIGKILL at a seeded random
// moment: from outside after a random delay, or by itself before a random
// file system call. Right after the kill, bill1.txt holds the register's
// old bills with none of the rows or all of them; once the second import
// has ended, the rows stand exactly once, whole and in order (the second
// import made them, or was refused as making them twice); nothing but the
// writers' transient files is left beside the register, and check, once
// they are removed as it says, finds the register sound.
//
//   TESSARIN_KILL_SEED     seed of the random choices (default 1)
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "seam_log.hpp"
#include "support/child_process.hpp"
#include "support/records.hpp"
#include "support/scratch_folder.hpp"

namespace fault {
namespace {

using support::bill_rec;

constexpr std::int32_t customers = 20000;
constexpr std::int32_t old_bills = 2000;
constexpr int kills = 12;

std::int32_t units_of(std::int32_t customer) {
    return customer * 7 % 300;
}

std::string name_of(std::int32_t customer) {
    return "cust " + std::to_string(customer);
}

void make_register(const support::scratch_folder& data) {
    std::vector<support::customer_rec> c;
    for (std::int32_t i = 1; i <= customers; ++i) c.push_back({name_of(i), i, 0.5f});
    std::vector<bill_rec> b;
    for (std::int32_t i = 1; i <= old_bills; ++i) b.push_back({i, i, name_of(i), 0.5f, 1});
    data.write("cust.txt", support::encode_all(c));
    data.write("bill1.txt", support::encode_all(b));
    data.write("cus.txt", std::to_string(customers));
    data.write("bi.txt", std::to_string(old_bills));
    std::string sheet = "customer,units\n";
    for (std::int32_t i = 1; i <= customers; ++i)
        sheet += std::to_string(i) + "," + std::to_string(units_of(i)) + "\n";
    data.write("readings.csv", sheet);
}

// How many of the sheet's rows follow the old bills: 0 or the whole sheet
// once, or -1 for anything else.
long copies_of_the_sheet(const std::vector<bill_rec>& bills) {
    if (bills.size() < static_cast<std::size_t>(old_bills)) return -1;
    for (std::int32_t i = 0; i < old_bills; ++i) {
        if (bills[static_cast<std::size_t>(i)] != bill_rec{i + 1, i + 1, name_of(i + 1), 0.5f, 1})
            return -1;
    }
    const std::size_t made = bills.size() - old_bills;
    if (made == 0) return 0;
    if (made != static_cast<std::size_t>(customers)) return -1;
    std::int32_t last = bills[old_bills - 1].id;
    for (std::int32_t i = 0; i < customers; ++i) {
        const bill_rec& b = bills[static_cast<std::size_t>(old_bills + i)];
        if (b.id <= last || b.cid != i + 1 || b.name != name_of(i + 1) || b.price != 0.5f ||
            b.unit != units_of(i + 1))
            return -1;
        last = b.id;
    }
    return 1;
}

support::launch_options importing(const std::string& folder, long kill_at_call = 0,
                                  const std::string& log = "") {
    support::launch_options o{.argv = {TESSARIN_IMPORT_FAULTY, "bills", "readings.csv"},
                              .folder = folder,
                              .whole_input = std::string()};
    if (kill_at_call > 0) {
        o.env = {{"TESSARIN_FAULT_AT", std::to_string(kill_at_call)},
                 {"TESSARIN_FAULT_KIND", "kill-before"}};
    }
    if (!log.empty()) o.env.push_back({"TESSARIN_FAULT_LOG", log});
    return o;
}

class ImportKill : public ::testing::Test {
  protected:
    ImportKill() {
        make_register(data_);
        before_ = data_.snapshot();
    }

    // The length of a whole run, and its file system calls.
    void measure_a_whole_run() {
        const auto start = support::clock::now();
        const support::run_result r =
            support::run(importing(data_.path(), 0, logs_.file("calls")), "");
        whole_run_ = support::clock::now() - start;
        ASSERT_TRUE(r.clean_exit()) << r.describe_end() << r.errors;
        ASSERT_EQ(copies_of_the_sheet(support::bills_in(data_.contents("bill1.txt"))), 1);
        calls_ = static_cast<long>(read_seam_log(logs_.file("calls")).size());
        ASSERT_GT(calls_, 0);
        data_.restore(before_);
    }

    // The files beside the register's and the sheet.
    std::vector<std::string> left_beside() const {
        std::vector<std::string> left;
        for (const auto& [name, entry] : data_.snapshot()) {
            if (!before_.contains(name)) left.push_back(name);
        }
        return left;
    }

    void check_sound_once_cleared() {
        const std::vector<std::string> left = left_beside();
        const support::run_result found = support::run({.argv = {TESSARIN_REPORT, "check"},
                                                        .folder = data_.path(),
                                                        .whole_input = std::string()},
                                                       "");
        for (const std::string& name : left) {
            EXPECT_TRUE(support::is_transient(name)) << name << " left beside the register";
            EXPECT_NE(found.output.find(name), std::string::npos) << "check does not name " << name;
            data_.remove(name);
        }
        const support::run_result sound = support::run({.argv = {TESSARIN_REPORT, "check"},
                                                        .folder = data_.path(),
                                                        .whole_input = std::string()},
                                                       "");
        EXPECT_TRUE(sound.clean_exit()) << sound.describe_end() << sound.output << sound.errors;
    }

    support::scratch_folder data_{"import-kill"};
    support::scratch_folder logs_{"import-kill-log"};
    support::folder_snapshot before_;
    support::clock::duration whole_run_{};
    long calls_ = 0;
};

TEST_F(ImportKill, LeavesNoneOrAllOfTheRowsAndTheSecondImportMakesThemOnce) {
    ASSERT_NO_FATAL_FAILURE(measure_a_whole_run());
    const char* seed = std::getenv("TESSARIN_KILL_SEED");
    std::mt19937 rng(seed != nullptr && *seed != '\0' ? std::strtoul(seed, nullptr, 10) : 1);
    const auto longest = std::chrono::duration_cast<std::chrono::microseconds>(whole_run_);
    for (int k = 0; k < kills; ++k) {
        const bool from_outside = k % 2 == 0;
        const long call = std::uniform_int_distribution<long>(1, calls_)(rng);
        const auto delay =
            std::chrono::microseconds(std::uniform_int_distribution<long>(0, longest.count())(rng));
        SCOPED_TRACE(from_outside
                         ? "killed " + std::to_string(delay.count()) + " us after its start"
                         : "killed before its call " + std::to_string(call));
        data_.restore(before_);
        support::child_process first(importing(data_.path(), from_outside ? 0 : call));
        support::child_process second(importing(data_.path()));
        if (from_outside) {
            std::this_thread::sleep_for(delay);
            first.kill();
        }
        const support::exit_status killed =
            first.finish(support::deadline_after(support::hang_limit));
        EXPECT_TRUE(killed.ended_by(SIGKILL) || killed.exited_with(0) || killed.exited_with(1))
            << killed.describe() << first.errors();
        const long at_the_kill =
            copies_of_the_sheet(support::bills_in(data_.contents("bill1.txt")));
        EXPECT_TRUE(at_the_kill == 0 || at_the_kill == 1) << "half a sheet";
        const support::exit_status beside =
            second.finish(support::deadline_after(support::hang_limit));
        EXPECT_TRUE(beside.exited_with(0) || beside.exited_with(1)) << beside.describe();
        if (beside.exited_with(1)) {
            EXPECT_TRUE(second.errors().starts_with(
                "tessarin-import: these 20000 readings already stand as bills "))
                << second.errors();
        }
        EXPECT_EQ(copies_of_the_sheet(support::bills_in(data_.contents("bill1.txt"))), 1);
        check_sound_once_cleared();
    }
}

}  // namespace
}  // namespace fault
