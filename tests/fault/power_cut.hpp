// A simulated power cut for tessarin_faulty. While the program runs, the
// model keeps beside the real folder what a disk would hold if the power
// went now; at the chosen call it makes the folder hold exactly that and
// kills the program. inject.cpp feeds it the storage calls through the
// hooks below, which do nothing unless a power-cut kind was asked for.
//
//   TESSARIN_FAULT_KIND=power-cut       unflushed changes are all lost
//   TESSARIN_FAULT_KIND=power-cut-torn  each file keeps part of its own
//   TESSARIN_FAULT_AT=N                 the cut comes before call N; a
//                                       point past the last call cuts as
//                                       the program ends
//   TESSARIN_POWER_CUT_DISK=FILE        the disk outlives one run: a run
//                                       starts from the disk FILE holds
//                                       (else from the folder as found)
//                                       and, unless it is cut, leaves its
//                                       own disk there; with any kind, so
//                                       that a run whose call failed
//                                       leaves what it did not flush
#pragma once

#include <string>

namespace power_cut {

// Takes a power-cut kind with its cut point; false for any other kind.
bool take(const std::string& kind, long cut_at, const std::string& settings_path);

// Follows the disk from one run to the next through the file at
// disk_path; with any kind, or none.
void carry(const std::string& disk_path, const std::string& settings_path);

// Before counted call `index` is made: the folder's state at the first is
// taken as on disk; at the cut point the power goes, and this never returns.
void before_call(long index);

// After the real call succeeded.
void opened(const char* path, int flags, int fd);
void synced(int fd);
void renamed(const char* from, const char* to);
void unlinked(const char* path);

// Before the descriptor is released.
void closing(int fd);

}  // namespace power_cut
