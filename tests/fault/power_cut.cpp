// The disk after a power cut, by strict POSIX rules and none of any file
// system's extra kindness:
//
//  - A file's bytes and length reach the disk only by an fsync of a
//    descriptor of that file. What counts is the file's content as of its
//    last fsync; that belongs to the file (its inode), whatever names it has
//    had since.
//  - A name's creation, rename or removal reaches the disk only by an fsync
//    of a descriptor of the folder itself (opened on "."), which makes the
//    folder's whole listing of that moment durable.
//  - The folder as found at the first counted call is on disk already: each
//    file there counts as flushed with its content of that moment. The login
//    settings file is not part of it.
//
//  - With a disk carried from an earlier run (power_cut.hpp), the disk
//    that run left counts instead of the folder as found: a file still at
//    the same place (device and inode) keeps the content that run flushed,
//    and a name whose file is gone from the folder keeps that file's
//    flushed bytes on the disk alone.
//
// After the cut the folder holds the names of its last flushed listing,
// each naming the file it named then, with that file's flushed content. So
// a file whose name was never flushed is gone, an unflushed rename is
// undone (the old name holds the old file again), an unflushed removal
// brings the name back, and unflushed bytes are dropped.
//
// The torn variant lets the write-back of each file stop part way instead.
// For a file with flushed content F and current content C, let p be the
// length of their common prefix; k is drawn uniformly from [p, |C|] (one
// draw per file, in name order, from a generator seeded with the cut
// point). The file then holds C's first k bytes followed by F's bytes from
// offset k on; k = |C| means everything reached the disk and the file is C,
// its new length included. k = p leaves F, so an appended record may arrive
// in part, and a file rewritten in place may hold a mix of old and new.
#include "power_cut.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <vector>

namespace power_cut {
namespace {

// One file (or symbolic link) of the folder, named or not.
struct inode {
    bool is_link = false;
    std::string link_target;
    // The model's own read-only descriptor, held until the program ends: it
    // keeps the file and its current bytes readable after the program has
    // removed its last name. -1 for a file that is on the carried disk only.
    int shadow = -1;
    std::string flushed;
    mode_t disk_mode = 0;  // of a file on the carried disk only
};

using listing = std::map<std::string, std::size_t>;  // name -> index into inodes

struct model {
    bool watching = false;
    bool torn = false;
    long cut_at = 0;
    std::string settings_path;
    bool begun = false;
    long last_call = 0;
    std::vector<inode> inodes;
    listing live;     // the folder as the program sees it
    listing durable;  // the folder as the disk holds it
    std::map<int, std::size_t> file_fds;
    std::set<int> folder_fds;
    std::string disk_path;  // the carried disk, when there is one
    bool cut_done = false;
};

model& state() {
    static model m;
    return m;
}

// The model cannot follow what the program did: say so and stop, so the
// test sees an error instead of a state that was never a disk's.
[[noreturn]] void broken(const std::string& what) {
    std::string line = "tessarin_faulty: power-cut model: " + what + "\n";
    (void)!::write(STDERR_FILENO, line.data(), line.size());
    std::_Exit(3);
}

std::string read_all(int fd) {
    std::string bytes;
    char buf[65536];
    for (;;) {
        ssize_t n = ::pread(fd, buf, sizeof buf, static_cast<off_t>(bytes.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) broken(std::string("cannot read a file back: ") + std::strerror(errno));
        if (n == 0) return bytes;
        bytes.append(buf, static_cast<std::size_t>(n));
    }
}

void write_all(int fd, const std::string& bytes, const std::string& name) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) broken("cannot write " + name + " after the cut: " + std::strerror(errno));
        done += static_cast<std::size_t>(n);
    }
}

struct stat stat_of(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) < 0) broken(std::string("fstat: ") + std::strerror(errno));
    return st;
}

bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool is_bare_name(const char* path) {
    return std::strchr(path, '/') == nullptr && std::strcmp(path, ".") != 0 &&
           std::strcmp(path, "..") != 0;
}

// Starts following the file at name, with nothing of it flushed yet.
std::size_t add_file(const std::string& name) {
    inode node;
    node.shadow = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (node.shadow < 0) broken("cannot open " + name + " to follow it: " + std::strerror(errno));
    state().inodes.push_back(std::move(node));
    return state().inodes.size() - 1;
}

struct folder_entry {
    std::string name;
    struct stat st;
};

// Regular files and symbolic links: the kinds of entry the program makes,
// removes or replaces. Anything else in the folder is left as it is.
std::vector<folder_entry> list_folder() {
    struct stat settings {};
    const bool have_settings = ::stat(state().settings_path.c_str(), &settings) == 0;
    DIR* dir = ::opendir(".");
    if (dir == nullptr) broken(std::string("cannot list the folder: ") + std::strerror(errno));
    std::vector<folder_entry> entries;
    while (const dirent* e = ::readdir(dir)) {
        folder_entry entry{e->d_name, {}};
        if (entry.name == "." || entry.name == ".." || ::lstat(e->d_name, &entry.st) < 0) continue;
        if (!S_ISREG(entry.st.st_mode) && !S_ISLNK(entry.st.st_mode)) continue;
        if (have_settings && same_file(entry.st, settings)) continue;
        entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    return entries;
}

// The carried disk: each file as "file DEV INO CTIME MODE LINK TARGETLEN
// BYTESLEN\n" and its link target and flushed bytes, then the names on the
// disk as "durable NAME INDEX\n".
// A file is known again by its place and the time of its last change of
// state: a file made between the runs may take a freed inode's number.
struct carried_file {
    dev_t dev = 0;
    ino_t ino = 0;
    long long changed = 0;  // st_ctim in nanoseconds
    inode node;
};

long long changed_at(const struct stat& st) {
    return static_cast<long long>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
}

struct carried_disk {
    std::vector<carried_file> files;
    std::vector<std::pair<std::string, std::size_t>> durable;
};

std::string read_whole_file(const std::string& path, bool& found) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    found = fd >= 0;
    if (!found) {
        if (errno != ENOENT)
            broken("cannot open the carried disk: " + std::string(std::strerror(errno)));
        return "";
    }
    std::string bytes = read_all(fd);
    ::close(fd);
    return bytes;
}

bool load_disk(carried_disk& disk) {
    bool found = false;
    const std::string text = read_whole_file(state().disk_path, found);
    if (!found) return false;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string::npos) broken("the carried disk ends inside a line");
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        char name[256];
        std::size_t index = 0;
        unsigned long long dev = 0, ino = 0, target_length = 0, length = 0;
        long long changed = 0;
        unsigned mode = 0;
        int link = 0;
        if (std::sscanf(line.c_str(), "file %llu %llu %lld %o %d %llu %llu", &dev, &ino, &changed,
                        &mode, &link, &target_length, &length) == 7) {
            carried_file f;
            f.dev = static_cast<dev_t>(dev);
            f.ino = static_cast<ino_t>(ino);
            f.changed = changed;
            f.node.is_link = link != 0;
            f.node.disk_mode = static_cast<mode_t>(mode);
            if (at + target_length + length > text.size()) broken("the carried disk is cut short");
            f.node.link_target = text.substr(at, target_length);
            f.node.flushed = text.substr(at + target_length, length);
            at += target_length + length;
            disk.files.push_back(std::move(f));
        } else if (std::sscanf(line.c_str(), "durable %255s %zu", name, &index) == 2 &&
                   index < disk.files.size()) {
            disk.durable.emplace_back(name, index);
        } else {
            broken("the carried disk holds a line it cannot read: " + line);
        }
    }
    return true;
}

// The disk as the earlier run left it, laid over the folder as found.
void take_carried_disk(const carried_disk& disk) {
    model& m = state();
    std::vector<std::size_t> now(disk.files.size(), m.inodes.size());
    for (const auto& [name, id] : m.live) {
        inode& node = m.inodes[id];
        if (node.is_link) continue;
        const struct stat st = stat_of(node.shadow);
        for (std::size_t i = 0; i < disk.files.size(); ++i) {
            const carried_file& f = disk.files[i];
            if (f.node.is_link || f.dev != st.st_dev || f.ino != st.st_ino ||
                f.changed != changed_at(st))
                continue;
            node.flushed = f.node.flushed;
            now[i] = id;
        }
    }
    m.durable.clear();
    for (const auto& [name, index] : disk.durable) {
        if (now[index] == m.inodes.size()) {
            m.inodes.push_back(disk.files[index].node);
            now[index] = m.inodes.size() - 1;
        }
        m.durable[name] = now[index];
    }
}

void begin() {
    model& m = state();
    for (const auto& [name, st] : list_folder()) {
        if (S_ISLNK(st.st_mode)) {
            inode link;
            link.is_link = true;
            std::vector<char> target(static_cast<std::size_t>(st.st_size) + 1);
            ssize_t n = ::readlink(name.c_str(), target.data(), target.size());
            if (n < 0) broken("cannot read the link " + name);
            link.link_target.assign(target.data(), static_cast<std::size_t>(n));
            m.inodes.push_back(std::move(link));
            m.live[name] = m.inodes.size() - 1;
        } else {
            std::size_t id = add_file(name);
            m.inodes[id].flushed = read_all(m.inodes[id].shadow);
            m.live[name] = id;
        }
    }
    m.durable = m.live;
    carried_disk disk;
    if (!m.disk_path.empty() && load_disk(disk)) take_carried_disk(disk);
    m.begun = true;
}

// Leaves the disk of this run for the next.
void save_disk() {
    model& m = state();
    if (m.disk_path.empty() || m.cut_done) return;
    if (!m.begun) begin();
    std::string text;
    for (const inode& node : m.inodes) {
        struct stat st {};
        if (!node.is_link && node.shadow >= 0) st = stat_of(node.shadow);
        const mode_t mode = node.shadow >= 0 ? st.st_mode & 07777 : node.disk_mode;
        char line[160];
        std::snprintf(line, sizeof line, "file %llu %llu %lld %o %d %zu %zu\n",
                      static_cast<unsigned long long>(st.st_dev),
                      static_cast<unsigned long long>(st.st_ino), changed_at(st),
                      static_cast<unsigned>(mode), node.is_link ? 1 : 0, node.link_target.size(),
                      node.flushed.size());
        text += line;
        text += node.link_target;
        text += node.flushed;
    }
    for (const auto& [name, id] : m.durable)
        text += "durable " + name + " " + std::to_string(id) + "\n";
    const std::string temp = m.disk_path + ".new";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) broken("cannot write the carried disk: " + std::string(std::strerror(errno)));
    write_all(fd, text, temp);
    if (::close(fd) < 0 || ::rename(temp.c_str(), m.disk_path.c_str()) < 0)
        broken("cannot finish the carried disk");
}

std::string torn_write(const std::string& flushed, const std::string& now, std::mt19937& rng) {
    std::size_t common = 0;
    while (common < flushed.size() && common < now.size() && flushed[common] == now[common]) {
        ++common;
    }
    const std::size_t k = std::uniform_int_distribution<std::size_t>(common, now.size())(rng);
    if (k == now.size()) return now;
    return now.substr(0, k) + (k < flushed.size() ? flushed.substr(k) : std::string());
}

struct disk_entry {
    std::string name;
    const inode* node;
    std::string bytes;
    mode_t mode;
};

[[noreturn]] void cut() {
    model& m = state();
    m.cut_done = true;
    // The program's own view must be what the model followed, or the
    // rebuilt folder would be made up.
    std::set<std::string> real;
    for (const folder_entry& entry : list_folder()) real.insert(entry.name);
    for (const auto& [name, id] : m.live) {
        if (real.erase(name) == 0) broken(name + " is gone, but the program never removed it");
    }
    if (!real.empty()) broken(*real.begin() + " appeared without the program making it");

    std::mt19937 rng(static_cast<std::mt19937::result_type>(m.cut_at));
    std::vector<disk_entry> disk;
    for (const auto& [name, id] : m.durable) {
        const inode& node = m.inodes[id];
        disk_entry entry{name, &node, node.flushed, node.disk_mode};
        // A file on the carried disk only has nothing unflushed to tear.
        if (!node.is_link && node.shadow >= 0) {
            if (m.torn) entry.bytes = torn_write(node.flushed, read_all(node.shadow), rng);
            entry.mode = stat_of(node.shadow).st_mode & 07777;
        }
        disk.push_back(std::move(entry));
    }
    for (const auto& [name, id] : m.live) {
        if (::unlink(name.c_str()) < 0)
            broken("cannot remove " + name + ": " + std::strerror(errno));
    }
    for (const disk_entry& entry : disk) {
        if (entry.node->is_link) {
            if (::symlink(entry.node->link_target.c_str(), entry.name.c_str()) < 0) {
                broken("cannot make the link " + entry.name);
            }
            continue;
        }
        int fd = ::open(entry.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        entry.mode);
        if (fd < 0) broken("cannot make " + entry.name + ": " + std::strerror(errno));
        write_all(fd, entry.bytes, entry.name);
        if (::fchmod(fd, entry.mode) < 0 || ::close(fd) < 0) broken("cannot finish " + entry.name);
    }
    ::kill(::getpid(), SIGKILL);
    std::abort();  // not reached
}

// A cut point past the last call: the power goes as the program ends,
// with whatever it had not flushed by then.
void cut_at_exit() {
    model& m = state();
    if (!m.watching || m.cut_at <= m.last_call) return;
    if (!m.begun) begin();
    cut();
}

}  // namespace

void carry(const std::string& disk_path, const std::string& settings_path) {
    model& m = state();
    m.watching = true;
    m.disk_path = disk_path;
    m.settings_path = settings_path;
    std::atexit(save_disk);
}

bool take(const std::string& kind, long cut_at, const std::string& settings_path) {
    if (kind != "power-cut" && kind != "power-cut-torn") return false;
    model& m = state();
    m.watching = true;
    m.torn = kind == "power-cut-torn";
    m.cut_at = cut_at;
    m.settings_path = settings_path;
    std::atexit(cut_at_exit);
    return true;
}

void before_call(long index) {
    model& m = state();
    if (!m.watching) return;
    m.last_call = index;
    if (!m.begun) begin();
    if (index == m.cut_at) cut();
}

void opened(const char* path, int flags, int fd) {
    model& m = state();
    if (!m.watching) return;
    const struct stat st = stat_of(fd);
    if (std::strcmp(path, ".") == 0) {
        m.folder_fds.insert(fd);
        return;
    }
    if (!is_bare_name(path) || !S_ISREG(st.st_mode)) {
        broken(std::string("opened ") + path + ", which is no file of the folder");
    }
    auto named = m.live.find(path);
    std::size_t id;
    if (named != m.live.end()) {
        id = named->second;
        if (m.inodes[id].is_link) broken(std::string("opened the link ") + path);
    } else {
        if ((flags & O_CREAT) == 0)
            broken(std::string("opened ") + path + ", which the model lacks");
        id = add_file(path);
        m.live[path] = id;
    }
    if (!same_file(st, stat_of(m.inodes[id].shadow))) {
        broken(std::string(path) + " is not the file the model knows by that name");
    }
    m.file_fds[fd] = id;
}

void synced(int fd) {
    model& m = state();
    if (!m.watching) return;
    if (m.folder_fds.count(fd) != 0) {
        m.durable = m.live;
        return;
    }
    auto it = m.file_fds.find(fd);
    if (it == m.file_fds.end()) broken("fsync of a descriptor the model does not know");
    inode& node = m.inodes[it->second];
    node.flushed = read_all(node.shadow);
}

void renamed(const char* from, const char* to) {
    model& m = state();
    if (!m.watching) return;
    auto it = m.live.find(from);
    if (!is_bare_name(from) || !is_bare_name(to) || it == m.live.end()) {
        broken(std::string("renamed ") + from + " to " + to + ", unknown to the model");
    }
    const std::size_t id = it->second;
    m.live.erase(it);
    m.live[to] = id;
}

void unlinked(const char* path) {
    model& m = state();
    if (!m.watching) return;
    if (m.live.erase(path) == 0) broken(std::string("removed ") + path + ", unknown to the model");
}

void closing(int fd) {
    model& m = state();
    if (!m.watching) return;
    m.file_fds.erase(fd);
    m.folder_fds.erase(fd);
}

}  // namespace power_cut
