// A scratch folder: made new and empty under $TMPDIR (or /tmp), removed with
// all it holds when the object goes; and a snapshot of the files in it
// (names, bytes, modes) to compare with what a run should have left.
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace support {

// One entry of a folder: a plain file, a symbolic link, or anything else.
struct file_entry {
    enum class kind { regular, symlink, other };
    kind what = kind::regular;
    std::string bytes;   // a plain file's content, or a link's target
    mode_t mode = 0644;  // permission bits

    file_entry() = default;
    // A plain file; implicit, so that a content can stand for its file.
    file_entry(std::string content, mode_t mode_bits = 0644)
        : bytes(std::move(content)), mode(mode_bits) {}
    file_entry(const char* content) : bytes(content) {}
    static file_entry link_to(std::string target);

    // Kind and bytes; a test that cares about modes compares them itself.
    bool operator==(const file_entry& other) const {
        return what == other.what && bytes == other.bytes;
    }
};

using folder_snapshot = std::map<std::string, file_entry, std::less<>>;

// For messages: the quoted bytes and their count, or "-> target".
std::string describe(const file_entry& entry);
// Every entry on a line of its own, or "(no files)".
std::string describe(const folder_snapshot& files);
// For Google Test's messages.
inline void PrintTo(const file_entry& entry, std::ostream* os) {
    *os << describe(entry);
}

// Every entry directly in folder.
folder_snapshot snapshot_of(const std::string& folder);

class scratch_folder {
  public:
    // $TMPDIR/tessarin-TAG-XXXXXX
    explicit scratch_folder(std::string_view tag = "test");
    ~scratch_folder();
    scratch_folder(const scratch_folder&) = delete;
    scratch_folder& operator=(const scratch_folder&) = delete;

    const std::string& path() const { return path_; }
    std::string file(std::string_view name) const;

    // Makes the file hold bytes, with exactly these permission bits.
    void write(std::string_view name, std::string_view bytes, mode_t mode = 0644) const;
    void append(std::string_view name, std::string_view bytes) const;
    // The file's bytes; nothing when there is no such file.
    std::optional<std::string> read(std::string_view name) const;
    // The file's bytes; a failure when there is no such file.
    std::string contents(std::string_view name) const;
    // Also true of a link that points nowhere.
    bool exists(std::string_view name) const;
    void remove(std::string_view name) const;
    void place(std::string_view name, const file_entry& entry) const;
    // A new empty folder inside this one; returns its path.
    std::string make_folder(std::string_view name) const;
    // Gives the folder to another owner (for runs as another user).
    void hand_to(uid_t uid, gid_t gid) const;

    // Every entry directly in the folder.
    folder_snapshot snapshot() const;
    // Makes the folder hold exactly these entries.
    void restore(const folder_snapshot& files) const;

  private:
    std::string path_;
};

// Makes the test process work in a folder for as long as the object lives.
class current_folder_change {
  public:
    explicit current_folder_change(const std::string& folder);
    ~current_folder_change();
    current_folder_change(const current_folder_change&) = delete;
    current_folder_change& operator=(const current_folder_change&) = delete;

  private:
    std::string before_;
};

}  // namespace support
