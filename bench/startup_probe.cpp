// startup_probe TESSARIN CRYPT_TIMER: the real program's time from start to
// its first prompt, and the time of its login against crypt_rn alone on the
// same hash (the default method of tessarin-passwd), each in a fresh
// process, measured in turns in one run.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "child_process.hpp"
#include "record_files.hpp"

namespace {

constexpr int runs = 41;
constexpr double startup_limit_s = 5e-3;
// The login may cost the hash and what a pipe round trip costs beside it.
constexpr double login_limit_ratio = 1.05;

struct spread {
    double min, median, max;
};

spread spread_of(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

std::string hash_in(const std::string& dir) {
    std::FILE* f = std::fopen((dir + "/tessarin.conf").c_str(), "r");
    if (f == nullptr) bench::die("cannot read tessarin.conf");
    char line[512];
    std::string hash;
    while (std::fgets(line, sizeof line, f) != nullptr) {
        std::string l = line;
        if (l.starts_with("password_hash = ")) hash = l.substr(16, l.find('\n') - 16);
    }
    std::fclose(f);
    if (hash.empty()) bench::die("no hash in tessarin.conf");
    return hash;
}

double time_crypt(const std::string& timer, const std::string& dir, const std::string& hash) {
    bench::child c(timer, dir, {bench::bench_password, hash});
    int exit_status = 0;
    (void)c.finish(exit_status);
    if (exit_status != 0) bench::die("crypt_rn did not give the stored hash");
    return std::strtod(c.output().c_str(), nullptr);
}

void print(const char* what, const spread& s) {
    std::printf("  %-34s %8.3f %8.3f %8.3f ms\n", what, s.min * 1e3, s.median * 1e3, s.max * 1e3);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) bench::die("usage: startup_probe TESSARIN CRYPT_TIMER");
    const std::string program = argv[1];
    const std::string timer = argv[2];
    bench::temp_dir dir;
    bench::write_settings(dir.path(), nullptr, 0);
    const std::string hash = hash_in(dir.path());

    std::vector<double> startup, login, hash_alone, paired, echo;
    for (int i = 0; i < runs; ++i) {
        double t0 = bench::now_seconds();
        bench::child c(program, dir.path());
        std::size_t at = c.wait_for("please enter the username:");
        startup.push_back(bench::now_seconds() - t0);

        double t1 = bench::now_seconds();
        c.send(std::string(bench::bench_user) + " " + bench::bench_password + "\n");
        c.wait_for("\n Enter your choice    ", at);
        login.push_back(bench::now_seconds() - t1);
        c.send("5\n");
        int exit_status = 0;
        (void)c.finish(exit_status);
        if (exit_status != 0 || c.output().find("login successfull") == std::string::npos) {
            bench::die("the login failed; the program wrote:\n" + c.output());
        }
        hash_alone.push_back(time_crypt(timer, dir.path(), hash));
        // What starting any small program costs here, for comparison.
        double t2 = bench::now_seconds();
        bench::child e("/bin/echo", dir.path(), {"ready"});
        e.wait_for("ready");
        echo.push_back(bench::now_seconds() - t2);
        (void)e.finish(exit_status);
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
    std::printf("  login beyond the hash: %.3f ms between the fastest runs, %.3f ms between the medians\n",
                (l.min - h.min) * 1e3, (l.median - h.median) * 1e3);
    std::printf("  login / hash: %.3fx fastest, %.3fx median of run-by-run ratios\n", ratio,
                spread_of(paired).median);
    std::printf("TARGET start-up to the first prompt (median) | %.3f ms | < %.1f ms | %s\n",
                s.median * 1e3, startup_limit_s * 1e3, s.median < startup_limit_s ? "met" : "MISSED");
    std::printf("TARGET login vs crypt_rn alone (fastest of %d each) | %.3fx time | <= %.2fx | %s\n",
                runs, ratio, login_limit_ratio, ratio <= login_limit_ratio ? "met" : "MISSED");
    return 0;
}
