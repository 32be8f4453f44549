/*
 * Spreads row indices over worker threads that sleep between calls, with the calling thread taking
 * rows as well. Run publishes the job under m_lock and bumps the generation to wake the workers,
 * then caller and workers claim rows through Drain until none remain. Run waits for rows still in
 * progress before it drops the function pointer and rethrows the first error.
 */
#include "platform/render/row_pool.h"

#include <algorithm>

namespace Corvane::Platform {

RowPool::RowPool(int threads) {
    for (int i = 1; i < std::max(1, threads); ++i) m_workers.emplace_back([this] { Work(); });
}

RowPool::~RowPool() {
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    for (auto& t : m_workers) t.join();
}

void RowPool::Drain() {
    // Called with m_lock held; rows run unlocked.
    std::unique_lock<std::mutex> g(m_lock, std::adopt_lock);
    while (m_next < m_rows) {
        int row = m_next++;
        ++m_busy;
        g.unlock();
        try {
            (*m_fn)(row);
        } catch (...) {
            std::lock_guard<std::mutex> e(m_lock);
            if (!m_error) m_error = std::current_exception();
            // Ends the hand-out: unclaimed rows are skipped, while rows already running on other
            // threads finish.
            m_next = m_rows;
        }
        g.lock();
        --m_busy;
    }
    if (m_busy == 0) m_done.notify_all();
    g.release();
}

void RowPool::Work() {
    long seen = 0;
    std::unique_lock<std::mutex> g(m_lock);
    for (;;) {
        // Comparing generations lets a worker that was not yet waiting still notice a job, and
        // stops it from re-entering one it has drained.
        m_wake.wait(g, [&] { return m_stop || m_generation != seen; });
        if (m_stop) return;
        seen = m_generation;
        g.release();
        Drain();
        g = std::unique_lock<std::mutex>(m_lock, std::adopt_lock);
    }
}

void RowPool::Run(int rows, const std::function<void(int)>& fn) {
    if (rows <= 0) return;
    if (m_workers.empty()) {
        for (int y = 0; y < rows; ++y) fn(y);
        return;
    }
    std::unique_lock<std::mutex> g(m_lock);
    m_fn = &fn;
    m_rows = rows;
    m_next = 0;
    m_error = nullptr;
    ++m_generation;
    m_wake.notify_all();
    g.release();
    Drain();
    g = std::unique_lock<std::mutex>(m_lock, std::adopt_lock);
    m_done.wait(g, [&] { return m_next >= m_rows && m_busy == 0; });
    m_fn = nullptr;
    std::exception_ptr err = m_error;
    m_error = nullptr;
    g.unlock();
    if (err) std::rethrow_exception(err);
}

}  // namespace Corvane::Platform
