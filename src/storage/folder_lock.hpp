// The lock two sessions in one folder share: flock on the folder itself, so
// no file name is added to it. A change holds it exclusively; a reader that
// must see the record files agree holds it shared, and only while it opens
// them. Waiting for it holds no signal back, so Ctrl-C ends a wait cleanly.
#pragma once

#include "storage/file.hpp"
#include "storage/status.hpp"

namespace storage {

class folder_lock {
  public:
    enum class kind { shared, exclusive };

    folder_lock() = default;
    folder_lock(const folder_lock&) = delete;
    folder_lock& operator=(const folder_lock&) = delete;
    ~folder_lock() { release(); }

    // Waits until the lock on folder is held. A file system without locks
    // (ENOLCK, EOPNOTSUPP) is not an error: the work goes on unlocked, as
    // it would for a single session.
    [[nodiscard]] status acquire(const char* folder, kind k);

    // Lets the lock go; closing the folder would too, but this says when.
    void release();

  private:
    file folder_;
    bool held_ = false;
};

}  // namespace storage
