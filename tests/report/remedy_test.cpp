// Every remedy check gives, taken at its word on each damaged register of
// the planted table: the command between its backticks is run as printed by
// a shell, with the programs on its PATH, and must succeed, and check then
// no longer reports what it mended; a remedy that holds no command says
// why none is given. Each is tried in the register's folder and from
// outside it with -C, so that the folder's name is in every command.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "planted_registers.hpp"
#include "report_runs.hpp"
#include "support/case_name.hpp"
#include "support/child_process.hpp"
#include "support/scratch_folder.hpp"

namespace {

struct remedy_case {
    const char* what;
    std::function<void(const support::scratch_folder&)> plant;  // on a sound register
    std::optional<mode_t> folder_mode;                          // of the register's folder
};

void PrintTo(const remedy_case& c, std::ostream* os) {
    *os << c.what;
}

// Beside the planted table: a file that the group of a shared folder may
// not use (the folder is shared by its set-group-ID bit).
const remedy_case shared_folder_cases[] = {
    {"a counter the shared folder's group may not write",
     [](const auto& f) { ASSERT_EQ(::chmod(f.file("cus.txt").c_str(), 0640), 0); }, 02770},
    {"a customer file the shared folder's group may not read",
     [](const auto& f) { ASSERT_EQ(::chmod(f.file("cust.txt").c_str(), 0600), 0); }, 02770},
};

std::vector<remedy_case> all_cases() {
    std::vector<remedy_case> cases;
    for (const report_test::planted_problem& p : report_test::planted_problems) {
        if (!p.findings.empty()) cases.push_back({p.what, p.plant, std::nullopt});
    }
    cases.insert(cases.end(), std::begin(shared_folder_cases), std::end(shared_folder_cases));
    return cases;
}

struct reported {
    std::string file;
    std::string problem;
    std::string remedy;
};

// A finding with its numbers and quoted bytes left out: what a mend
// elsewhere renumbers ("record 4" becoming "record 3") or rewrites (a
// counter's bytes) keeps its shape.
std::string shape_of(const reported& r) {
    const std::string& p = r.problem;
    std::string shape = r.file + ": ";
    for (std::size_t i = 0; i < p.size(); ++i) {
        const char c = p[i];
        const bool digit = c >= '0' && c <= '9';
        const bool sign = c == '-' && i + 1 < p.size() && p[i + 1] >= '0' && p[i + 1] <= '9';
        if (c == '"') {
            // To the closing quote; \" and \\ are escapes within.
            for (++i; i < p.size() && p[i] != '"'; ++i) {
                if (p[i] == '\\') ++i;
            }
            shape += "\"\"";
        } else if (!digit && !sign) {
            shape += c;
        } else if (shape.back() != '#') {
            shape += '#';
        }
    }
    return shape;
}

std::size_t count_of(const std::vector<reported>& found, const std::string& shape) {
    return static_cast<std::size_t>(std::count_if(
        found.begin(), found.end(), [&](const reported& r) { return shape_of(r) == shape; }));
}

// The command between a remedy's backticks; none when it has no backtick.
std::optional<std::string> command_of(const std::string& remedy) {
    const std::size_t open = remedy.find('`');
    if (open == std::string::npos) return std::nullopt;
    const std::size_t close = remedy.find('`', open + 1);
    EXPECT_NE(close, std::string::npos) << "a command not closed: " << remedy;
    EXPECT_EQ(remedy.find('`', close + 1), std::string::npos)
        << "more than one command: " << remedy;
    if (close == std::string::npos) return std::nullopt;
    return remedy.substr(open + 1, close - open - 1);
}

// What a remedy without a command says instead.
bool says_why_no_command(const std::string& remedy) {
    for (const char* why : {"nothing to do", "ask who", "from a backup", "start a new register"}) {
        if (remedy.find(why) != std::string::npos) return true;
    }
    return false;
}

// The programs under the names the remedies give them.
class programs_on_path {
  public:
    programs_on_path() {
        for (const auto& [name, target] : {std::pair{"tessarin-report", TESSARIN_REPORT},
                                           std::pair{"tessarin-edit", TESSARIN_EDIT}}) {
            EXPECT_EQ(::symlink(target, folder_.file(name).c_str()), 0) << name;
        }
        const char* path = std::getenv("PATH");
        path_ = folder_.path() + ":" + (path != nullptr ? path : "/usr/bin:/bin");
    }
    const std::string& path() const { return path_; }

  private:
    support::scratch_folder folder_{"remedy-programs"};
    std::string path_;
};

// How check is run, and so how its remedies name the register.
enum class where { in_its_folder, with_folder_option };

// A damaged register made afresh, and check run on it as the case says.
class damaged_register {
  public:
    damaged_register(const remedy_case& c, where w) : where_(w) {
        report_test::write_sound(root_);
        c.plant(root_);
        if (w == where::with_folder_option) {
            // Every entry moves, links and their targets together.
            const std::string inner = root_.make_folder(folder_name);
            for (const auto& entry : std::filesystem::directory_iterator(root_.path())) {
                if (entry.path().filename() == folder_name) continue;
                std::filesystem::rename(entry.path(), inner / entry.path().filename());
            }
        }
        if (c.folder_mode) {
            EXPECT_EQ(::chmod(folder().c_str(), *c.folder_mode), 0);
        }
    }

    std::vector<reported> check() const {
        std::vector<std::string> args = {"check", "-O", "json"};
        if (where_ == where::with_folder_option) args.insert(args.begin(), {"-C", folder_name});
        const support::run_result r = report_test::run_report(args, root_.path());
        EXPECT_EQ(r.errors, "");
        std::vector<reported> found;
        for (const nlohmann::json& f : report_test::parse_json(r.output)) {
            found.push_back({f.at("file").get<std::string>(), f.at("problem").get<std::string>(),
                             f.at("remedy").get<std::string>()});
        }
        return found;
    }

    // Runs command in the folder check was started in.
    support::run_result run(const std::string& command, const programs_on_path& programs) const {
        support::launch_options options{.argv = {"/bin/sh", "-c", command},
                                        .folder = root_.path(),
                                        .env = {{"PATH", programs.path()}}};
        return support::run(options, "", support::hang_limit);
    }

  private:
    static constexpr const char* folder_name = "my reg";

    std::string folder() const {
        return where_ == where::with_folder_option ? root_.file(folder_name) : root_.path();
    }

    support::scratch_folder root_{"report-remedy"};
    where where_;
};

class Remedy : public ::testing::TestWithParam<remedy_case> {
  protected:
    static void SetUpTestSuite() { programs_ = new programs_on_path; }
    static void TearDownTestSuite() {
        delete programs_;
        programs_ = nullptr;
    }
    static programs_on_path* programs_;
};

programs_on_path* Remedy::programs_ = nullptr;

TEST_P(Remedy, RunsAndMendsOrSaysWhyNot) {
    const remedy_case& c = GetParam();
    for (const where w : {where::in_its_folder, where::with_folder_option}) {
        SCOPED_TRACE(w == where::in_its_folder ? "in its folder" : "with -C");
        const std::size_t findings = damaged_register(c, w).check().size();
        ASSERT_GT(findings, 0U) << "nothing found";
        for (std::size_t i = 0; i < findings; ++i) {
            // Each remedy alone, on the register as check found it.
            const damaged_register reg(c, w);
            const std::vector<reported> before = reg.check();
            ASSERT_EQ(before.size(), findings);
            const reported& f = before[i];
            SCOPED_TRACE(f.file + ": " + f.problem + "; " + f.remedy);
            const std::optional<std::string> command = command_of(f.remedy);
            if (!command) {
                EXPECT_TRUE(says_why_no_command(f.remedy)) << "a remedy with no command, nor why";
                continue;
            }
            const support::run_result ran = reg.run(*command, *programs_);
            EXPECT_TRUE(ran.clean_exit()) << ran.describe_end() << "\n" << ran.errors;
            const std::string shape = shape_of(f);
            EXPECT_LT(count_of(reg.check(), shape), count_of(before, shape))
                << "still reported after `" << *command << "`";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Planted, Remedy, ::testing::ValuesIn(all_cases()),
                         support::named_by_what{});

// A mark beside findings whose remedies are corrections, which tessarin-edit
// refuses while the mark stands: run one after another as printed, every
// remedy runs, and the register is sound after the last.
const remedy_case mark_beside_corrections[] = {
    {"a mark Tessarin never wrote beside a customer to remove",
     [](const auto& f) {
         f.write("cust.txt", report_test::customers_file(report_test::customers_with([](auto& c) {
                     c.insert(c.begin(), {-5, "Neg", 1.0f});
                 })));
         f.write("edit.txt", "rename 3 X; id\n");
     },
     std::nullopt},
    {"an unfinished rename beside a customer to remove",
     [](const auto& f) {
         f.write("cust.txt", report_test::customers_file(report_test::customers_with([](auto& c) {
                     c[1].name = "Bo Smyth";
                     c.insert(c.begin(), {0, "Nil", 1.0f});
                 })));
         f.write("edit.txt", "rename 2 \"Bo Smyth\"\n");
     },
     std::nullopt},
    {"an unfinished new price beside a customer to restore",
     [](const auto& f) {
         f.write("cust.txt", report_test::customers_file(report_test::customers_with([](auto& c) {
                     c[1].price = 3.5f;
                     c.pop_back();
                 })));
         f.write("edit.txt", "reprice 2 3.5\n");
     },
     std::nullopt},
};

class RemediesInTurn : public Remedy {};

TEST_P(RemediesInTurn, RunAsPrintedOneAfterAnother) {
    const remedy_case& c = GetParam();
    for (const where w : {where::in_its_folder, where::with_folder_option}) {
        SCOPED_TRACE(w == where::in_its_folder ? "in its folder" : "with -C");
        const damaged_register reg(c, w);
        const std::vector<reported> found = reg.check();
        ASSERT_GT(found.size(), 1U) << "not a mark beside another finding";
        for (const reported& f : found) {
            SCOPED_TRACE(f.file + ": " + f.problem + "; " + f.remedy);
            const std::optional<std::string> command = command_of(f.remedy);
            ASSERT_TRUE(command) << "each finding here has a command";
            const support::run_result ran = reg.run(*command, *programs_);
            EXPECT_TRUE(ran.clean_exit()) << ran.describe_end() << "\n" << ran.errors;
        }
        for (const reported& f : reg.check()) {
            ADD_FAILURE() << "still reported: " << f.file << ": " << f.problem;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(MarkBeside, RemediesInTurn, ::testing::ValuesIn(mark_beside_corrections),
                         support::named_by_what{});

}  // namespace
