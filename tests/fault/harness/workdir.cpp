/*
 * Owns a uniquely named folder for the object's lifetime and turns its content into a map of names
 * to bytes and back. snapshot writes a symbolic link as link_marker plus its target, and restore
 * reads that same form, so the two must change together. Subfolders are left out of a snapshot,
 * but restore clears them.
 */
#include "harness/workdir.hpp"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

namespace harness {

scratch_dir::scratch_dir(const std::string& tag) {
    std::string pattern = (fs::temp_directory_path() / ("tessarin-" + tag + "-XXXXXX")).string();
    // mkdtemp fills in the X's in place, so pattern then holds the real name.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

scratch_dir::~scratch_dir() {
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::optional<std::string> scratch_dir::read(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void scratch_dir::write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing here brings out a failed write, which the stream's destructor would swallow.
    if (!out.flush()) throw std::runtime_error("cannot write " + file(name));
}

void scratch_dir::append(const std::string& name, const std::string& bytes) const {
    std::ofstream out(file(name), std::ios::binary | std::ios::app);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) throw std::runtime_error("cannot append to " + file(name));
}

// A name that does not exist is no error.
void scratch_dir::remove(const std::string& name) const { fs::remove(file(name)); }

bool scratch_dir::exists(const std::string& name) const {
    // The link itself is looked at, so one with a missing target still exists.
    return fs::exists(fs::symlink_status(file(name)));
}

std::map<std::string, std::string> scratch_dir::snapshot() const {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& e : fs::directory_iterator(path_)) {
        // Tested before is_regular_file, which follows links and would record the target's bytes
        // instead.
        if (e.is_symlink()) {
            files[e.path().filename().string()] = link_marker + fs::read_symlink(e.path()).string();
        } else if (e.is_regular_file()) {
            std::string name = e.path().filename().string();
            files[name] = *read(name);
        }
    }
    return files;
}

void scratch_dir::restore(const std::map<std::string, std::string>& files) const {
    for (const fs::directory_entry& e : fs::directory_iterator(path_)) fs::remove_all(e.path());
    for (const auto& [name, bytes] : files) {
        if (bytes.starts_with(link_marker)) {
            fs::create_symlink(bytes.substr(link_marker.size()), file(name));
        } else {
            write(name, bytes);
        }
    }
}

}  // namespace harness
