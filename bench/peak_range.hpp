// The peak memory of one operation on a small and a large folder, over
// several runs: the smallest and largest peak on each, and the growth that
// a target limits (the largest peak on the large folder against the
// smallest on the small one).
#pragma once

#include <algorithm>
#include <cstddef>

namespace bench {

struct peak_range {
    long lo[2] = {1L << 40, 1L << 40};
    long hi[2] = {0, 0};

    long growth() const { return hi[1] - lo[0]; }
};

// peak_kib(folder, run) gives one run's peak in KiB on folder 0 (small) or 1.
template <class PeakKib>
peak_range measure_peaks(int runs, PeakKib&& peak_kib) {
    peak_range r;
    for (int run = 0; run < runs; ++run) {
        for (std::size_t i = 0; i < 2; ++i) {
            const long kib = peak_kib(i, run);
            r.lo[i] = std::min(r.lo[i], kib);
            r.hi[i] = std::max(r.hi[i], kib);
        }
    }
    return r;
}

}  // namespace bench
