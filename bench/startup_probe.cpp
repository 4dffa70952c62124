// startup_probe TESSARIN CRYPT_TIMER: the real program's time from start to
// its first prompt, and the time of its login against crypt_rn alone on the
// same hash (the default method of tessarin-passwd), each in a fresh
// process, measured in turns in one run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "guarded_main.hpp"
#include "record_files.hpp"
#include "support/child_process.hpp"
#include "support/login_settings.hpp"
#include "support/program_texts.hpp"
#include "support/scratch_folder.hpp"

namespace {

constexpr int runs = 41;
constexpr double startup_limit_s = 5e-3;
// The login may cost the hash and what a pipe round trip costs beside it.
constexpr double login_limit_ratio = 1.05;

double now_seconds() {
    return std::chrono::duration<double>(support::clock::now().time_since_epoch()).count();
}

support::clock::time_point limit() {
    return support::deadline_after(support::hang_limit);
}

struct spread {
    double min, median, max;
};

spread spread_of(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

double time_crypt(const std::string& timer, const std::string& dir, const std::string& hash) {
    support::child_process c({.argv = {timer, bench::bench_login.password, hash}, .folder = dir});
    if (!c.finish(limit()).exited_with(0)) support::fail("crypt_rn did not give the stored hash");
    return std::strtod(c.output().c_str(), nullptr);
}

void print(const char* what, const spread& s) {
    std::printf("  %-34s %8.3f %8.3f %8.3f ms\n", what, s.min * 1e3, s.median * 1e3, s.max * 1e3);
}

int probe(const std::string& program, const std::string& timer) {
    support::scratch_folder dir("bench");
    // The default method of tessarin-passwd: libcrypt's strongest.
    const std::string hash = support::password_hash(bench::bench_login.password, {nullptr, 0});
    support::write_login_settings(dir.file("tessarin.conf"),
                                  support::login_settings_text(bench::bench_login.user, hash));

    std::vector<double> startup, login, hash_alone, paired, echo;
    for (int i = 0; i < runs; ++i) {
        double t0 = now_seconds();
        support::child_process c({.argv = {program}, .folder = dir.path()});
        std::size_t at = c.read_until(texts::user_prompt, 0, limit());
        startup.push_back(now_seconds() - t0);

        double t1 = now_seconds();
        c.send(bench::bench_login.user + " " + bench::bench_login.password + "\n");
        (void)c.read_until(texts::menu, at, limit());
        login.push_back(now_seconds() - t1);
        c.send("5\n");
        support::exit_status status = c.finish(limit());
        if (!status.exited_with(0) || c.output().find(texts::welcome) == std::string::npos) {
            support::fail("the login failed (" + status.describe() + "); the program wrote:\n" +
                          c.output() + c.errors());
        }
        hash_alone.push_back(time_crypt(timer, dir.path(), hash));
        // What starting any small program costs here, for comparison.
        double t2 = now_seconds();
        support::child_process e({.argv = {"/bin/echo", "ready"}, .folder = dir.path()});
        (void)e.read_until("ready", 0, limit());
        echo.push_back(now_seconds() - t2);
        (void)e.finish(limit());
        // Side by side, so that both see the same load on the machine.
        paired.push_back(login.back() / hash_alone.back());
    }

    spread s = spread_of(startup), l = spread_of(login), h = spread_of(hash_alone);
    std::printf("Start-up and login of tessarin, %d runs (%.*s... hash)\n", runs, 4, hash.c_str());
    std::printf("  %-34s %8s %8s %8s\n", "", "min", "median", "max");
    print("start to the first prompt", s);
    print("(/bin/echo: start to its output)", spread_of(echo));
    print("login: password sent to the menu", l);
    print("crypt_rn alone, same hash", h);
    // The hash is memory-hard: other work on the machine moves its time by
    // a third from run to run, far more than the difference looked for.
    // Noise only ever adds time, so the fastest runs show the real cost.
    double ratio = l.min / h.min;
    std::printf(
        "  login beyond the hash: %.3f ms between the fastest runs, %.3f ms between the medians\n",
        (l.min - h.min) * 1e3, (l.median - h.median) * 1e3);
    std::printf("  login / hash: %.3fx fastest, %.3fx median of run-by-run ratios\n", ratio,
                spread_of(paired).median);
    std::printf("TARGET start-up to the first prompt (median) | %.3f ms | < %.1f ms | %s\n",
                s.median * 1e3, startup_limit_s * 1e3,
                s.median < startup_limit_s ? "met" : "MISSED");
    std::printf(
        "TARGET login vs crypt_rn alone (fastest of %d each) | %.3fx time | <= %.2fx | %s\n", runs,
        ratio, login_limit_ratio, ratio <= login_limit_ratio ? "met" : "MISSED");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return bench::guarded_main("startup_probe", [&] {
        if (argc != 3) support::fail("usage: startup_probe TESSARIN CRYPT_TIMER");
        return probe(argv[1], argv[2]);
    });
}
