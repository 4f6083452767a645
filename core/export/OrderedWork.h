#pragma once
// Pieces of work made on several threads and used on the calling thread one
// at a time in their own order, with only a few made pieces waiting at once.

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace sondar {

// Calls make(i) for every i below `count` on up to `threads` threads, and
// use(result) on the calling thread in the order of i, with at most `window`
// pieces made and not yet used (0: four per thread). The first exception of
// either ends the work and is thrown again here.
template <class Make, class Use>
void MakeInOrder(std::size_t count, unsigned threads, Make make, Use use, std::size_t window = 0) {
    using Result = decltype(make(std::size_t{}));
    if (count < threads) threads = static_cast<unsigned>(count);
    if (threads <= 1) {
        for (std::size_t i = 0; i < count; ++i)
            use(make(i));
        return;
    }
    if (window == 0) window = std::size_t{threads} * 4;
    std::vector<std::optional<Result>> made(count);
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t next = 0;  // the next piece to make
    std::size_t used = 0;
    bool stop = false;
    std::exception_ptr failure;

    const auto worker = [&] {
        for (;;) {
            std::size_t i = 0;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return stop || next >= count || next < used + window; });
                if (stop || next >= count) return;
                i = next++;
            }
            try {
                Result r = make(i);
                std::lock_guard lock(mutex);
                made[i] = std::move(r);
            } catch (...) {
                std::lock_guard lock(mutex);
                if (!failure) failure = std::current_exception();
                stop = true;
            }
            changed.notify_all();
        }
    };
    struct Pool {
        std::vector<std::thread> threads;
        std::mutex& mutex;
        std::condition_variable& changed;
        bool& stop;
        ~Pool() {
            {
                std::lock_guard lock(mutex);
                stop = true;
            }
            changed.notify_all();
            for (std::thread& t : threads)
                t.join();
        }
    } pool{{}, mutex, changed, stop};
    for (unsigned t = 0; t < threads; ++t)
        pool.threads.emplace_back(worker);

    for (std::size_t i = 0; i < count; ++i) {
        std::optional<Result> piece;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return stop || made[i].has_value(); });
            if (!made[i].has_value()) break;
            piece = std::move(made[i]);
            made[i].reset();
            ++used;
        }
        changed.notify_all();
        use(std::move(*piece));
    }
    {
        std::lock_guard lock(mutex);
        if (failure) std::rethrow_exception(failure);
    }
}

}  // namespace sondar
