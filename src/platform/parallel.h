// Work on a large array split over a few threads: loading a million objects is mostly the
// kernel filling fresh memory, which several cores do side by side.
#pragma once

#include <cstddef>
#include <functional>

namespace platform {

// Calls Work(From, To) for consecutive parts of 0..Count that together cover it, each part
// at least MinimumPart long, from up to four threads at once (the calling thread among
// them), and returns when all are done. Where no thread can be started, the calling thread
// does all parts. Work must not throw.
void InParallel(size_t count, size_t minimumPart, const std::function<void(size_t, size_t)>& work);

}  // namespace platform
