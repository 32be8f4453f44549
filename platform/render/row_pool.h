// Runs a function over row indices on a fixed set of worker threads. The
// caller takes part and returns when every row is done.
//
//   RowPool pool(4);
//   pool.Run(height, [&](int y) { ... });
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Corvane::Platform {

class RowPool {
public:
    // threads counts the caller; 1 runs every row on the caller.
    explicit RowPool(int threads);
    ~RowPool();
    RowPool(const RowPool&) = delete;
    RowPool& operator=(const RowPool&) = delete;
    int Threads() const { return static_cast<int>(m_workers.size()) + 1; }
    // The first exception a row throws comes out of Run, after every row stopped.
    void Run(int rows, const std::function<void(int)>& fn);

private:
    void Work();
    void Drain();

    std::mutex m_lock;
    std::condition_variable m_wake, m_done;
    std::vector<std::thread> m_workers;
    const std::function<void(int)>* m_fn = nullptr;
    int m_rows = 0, m_next = 0, m_busy = 0;
    long m_generation = 0;
    bool m_stop = false;
    std::exception_ptr m_error;
};

}  // namespace Corvane::Platform
