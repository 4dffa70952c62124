// A scratch folder for one program run, and the data files in it as bytes.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace harness {

// A new empty folder under the temporary directory, removed with its
// content when the object goes.
inline const std::string link_marker = std::string("\0symlink to ", 12);

class scratch_dir {
public:
    explicit scratch_dir(const std::string& tag = "run");
    ~scratch_dir();
    scratch_dir(const scratch_dir&) = delete;
    scratch_dir& operator=(const scratch_dir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

    // The file's bytes, or nothing when it does not exist.
    std::optional<std::string> read(const std::string& name) const;
    void write(const std::string& name, const std::string& bytes) const;
    void append(const std::string& name, const std::string& bytes) const;
    void remove(const std::string& name) const;
    bool exists(const std::string& name) const;
    // Every regular file in the folder, by name; a symbolic link appears as
    // link_marker followed by its target.
    std::map<std::string, std::string> snapshot() const;
    // Makes the folder hold exactly these files.
    void restore(const std::map<std::string, std::string>& files) const;

private:
    std::string path_;
};

}  // namespace harness
