#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace MultiThreading
{
// The base of the background workers: at most one worker thread that takes work handed over under `_mutex`,
// one task at a time, in two steps: `prepareTask` under the lock takes the task, `executeTask` without it does
// the slow part.
//
// A requester calls createWorker (cheap once the thread runs), takes `_mutex`, stores its request and calls
// notifyWorker. A derived class must call stopWorker before it is destroyed.
//
// A browser build without threads (a page without shared memory) has no thread to start: there the worker's loop
// runs on the main thread, from the browser's event loop, which the engine hands control to whenever it waits.
// Requesters see the same behaviour: notifyWorker returns at once, and the tasks are done later, one after
// another, in the order prepareTask takes them.
class AsyncManager
{
public:
    AsyncManager() = default;
    AsyncManager( const AsyncManager& ) = delete;
    AsyncManager& operator=( const AsyncManager& ) = delete;
    virtual ~AsyncManager() = default;

    // Starts the worker thread unless it exists; returns once the thread runs. Throws std::system_error when
    // the thread cannot be started.
    void createWorker();

    // Makes the worker end after its current task and joins it; nothing when there is no thread.
    void stopWorker();

protected:
    // Caller holds `_mutex`.
    void notifyWorker();

    // Runs with `_mutex` held: takes one task and returns true when more work remains after it.
    virtual bool prepareTask() = 0;
    // Runs without the lock: does the work that prepareTask took.
    virtual void executeTask() = 0;

    std::mutex _mutex;

private:
    static void workerLoop( AsyncManager* manager );

    // The browser build without threads: the worker's loop, called from the browser's event loop, takes every
    // pending task and returns when none is left.
    static void runPendingTasks( void* manager );

    std::unique_ptr<std::thread> _workerThread;
    std::condition_variable _startCondition;
    std::condition_variable _workCondition;
    std::atomic<bool> _exitFlag{ false };
    bool _runFlag{ false };

    // Without threads: the worker exists (createWorker was called, stopWorker not yet), and the browser's pending
    // call of runPendingTasks, 0 when none is pending.
    bool _isWorkerOnMainThread{ false };
    long _pendingRun{ 0 };
};
} // namespace MultiThreading
