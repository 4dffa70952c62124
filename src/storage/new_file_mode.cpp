/*
 * Works out the permission bits for a new file from the process umask and from the mode of the
 * folder that will hold it.
 */
#include "storage/new_file_mode.hpp"

#include <string>

#include "storage/file.hpp"
#include "storage/sys.hpp"

namespace storage {
namespace {

mode_t umask_in_force() {
    // POSIX umask gives the old mask only while setting another, so the second call puts it back.
    mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

}  // namespace

bool is_shared_folder(const struct stat& folder) {
    return S_ISDIR(folder.st_mode) && (folder.st_mode & S_ISGID) != 0 &&
           (folder.st_mode & S_IWGRP) != 0 && (folder.st_mode & S_IWOTH) == 0;
}

bool in_shared_folder(const char* path) {
    const std::string folder = folder_of(path);
    struct stat st {};
    return sys().stat(folder.c_str(), &st) == 0 && is_shared_folder(st);
}

mode_t new_file_mode(const char* path) {
    const mode_t mode = 0666 & ~umask_in_force();
    // Umask 077 leaves 0600, which becomes 0660 in a shared folder.
    return in_shared_folder(path) ? (mode | 0660) : mode;
}

}  // namespace storage
