// Test label: threads
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/thread.h"
#include "support/process_threads.h"

namespace
{
using namespace std::chrono_literals;

// A joined thread can stay listed for a moment while the kernel finishes its exit, so a count that must drop is
// awaited.
bool waitForThreadCount( const size_t expected )
{
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while ( countProcessThreads() != expected ) {
        if ( std::chrono::steady_clock::now() > deadline ) {
            return false;
        }
        std::this_thread::sleep_for( 1ms );
    }
    return true;
}

// A worker of numbered requests that records what it executes and can be held inside a task.
class RecordingManager : public MultiThreading::AsyncManager
{
public:
    ~RecordingManager() override { stopWorker(); }

    void request( const std::vector<int>& numbers )
    {
        createWorker();
        const std::lock_guard<std::mutex> lock( _mutex );
        for ( const int number : numbers ) {
            _requests.push_back( number );
        }
        notifyWorker();
    }

    // Tasks wait inside executeTask until the gate opens.
    void closeGate()
    {
        const std::lock_guard<std::mutex> lock( _gateMutex );
        _isGateOpen = false;
    }

    void openGate()
    {
        {
            const std::lock_guard<std::mutex> lock( _gateMutex );
            _isGateOpen = true;
        }
        _gateCondition.notify_all();
    }

    void waitUntilExecuting()
    {
        std::unique_lock<std::mutex> lock( _gateMutex );
        _gateCondition.wait( lock, [this]() { return _isExecuting; } );
    }

    void waitForExecuted( size_t count )
    {
        std::unique_lock<std::mutex> lock( _gateMutex );
        _gateCondition.wait( lock, [this, count]() { return _executed.size() >= count; } );
    }

    std::vector<int> executed()
    {
        const std::lock_guard<std::mutex> lock( _gateMutex );
        return _executed;
    }

    // What each prepareTask reported.
    std::vector<bool> moreWorkReports()
    {
        const std::lock_guard<std::mutex> lock( _mutex );
        return _moreWorkReports;
    }

    std::vector<std::thread::id> executingThreads()
    {
        const std::lock_guard<std::mutex> lock( _gateMutex );
        return _threads;
    }

private:
    bool prepareTask() override
    {
        _taken = _requests.front();
        _requests.pop_front();
        _moreWorkReports.push_back( !_requests.empty() );
        return !_requests.empty();
    }

    void executeTask() override
    {
        std::unique_lock<std::mutex> lock( _gateMutex );
        _isExecuting = true;
        _gateCondition.notify_all();
        _gateCondition.wait( lock, [this]() { return _isGateOpen; } );
        _executed.push_back( _taken );
        _threads.push_back( std::this_thread::get_id() );
        _isExecuting = false;
        _gateCondition.notify_all();
    }

    // Guarded by _mutex.
    std::deque<int> _requests;
    std::vector<bool> _moreWorkReports;
    // Written by prepareTask, read by executeTask: both on the worker.
    int _taken{ 0 };

    std::mutex _gateMutex;
    std::condition_variable _gateCondition;
    bool _isGateOpen{ true };
    bool _isExecuting{ false };
    std::vector<int> _executed;
    std::vector<std::thread::id> _threads;
};
} // namespace

TEST( AsyncManagerTest, TwoStartsMakeOneThreadThatDoesTheWork )
{
    startRuntimeHelperThreads();
    RecordingManager manager;
    const size_t threadsBefore = countProcessThreads();

    manager.createWorker();
    manager.createWorker();
    EXPECT_EQ( countProcessThreads(), threadsBefore + 1 );

    manager.request( { 1 } );
    manager.request( { 2 } );
    manager.waitForExecuted( 2 );
    EXPECT_EQ( countProcessThreads(), threadsBefore + 1 );

    const std::vector<std::thread::id> threads = manager.executingThreads();
    ASSERT_EQ( threads.size(), 2U );
    EXPECT_EQ( threads[0], threads[1] );
    EXPECT_NE( threads[0], std::this_thread::get_id() );

    manager.stopWorker();
    EXPECT_TRUE( waitForThreadCount( threadsBefore ) ) << countProcessThreads() << " threads";
}

TEST( AsyncManagerTest, StopWithoutThreadOrWhileIdleReturns )
{
    startRuntimeHelperThreads();
    RecordingManager manager;
    manager.stopWorker();

    const size_t threadsBefore = countProcessThreads();
    manager.request( { 7 } );
    manager.waitForExecuted( 1 );
    // Idle now: waiting for work.
    manager.stopWorker();
    EXPECT_TRUE( waitForThreadCount( threadsBefore ) ) << countProcessThreads() << " threads";
    EXPECT_EQ( manager.executed(), std::vector<int>{ 7 } );

    manager.stopWorker();
}

TEST( AsyncManagerTest, StopWhileExecutingWaitsForTheTaskAndTakesNoMore )
{
    RecordingManager manager;
    manager.closeGate();
    manager.request( { 1, 2 } );
    manager.waitUntilExecuting();

    std::atomic<bool> isStopped{ false };
    std::future<void> stopping = std::async( std::launch::async, [&manager, &isStopped]() {
        manager.stopWorker();
        isStopped = true;
    } );

    // However long the stop waits here, it cannot end while the task runs.
    EXPECT_EQ( stopping.wait_for( 200ms ), std::future_status::timeout );
    EXPECT_FALSE( isStopped );

    manager.openGate();
    stopping.get();
    // The task ran to its end; the second request, still waiting, never ran.
    EXPECT_EQ( manager.executed(), std::vector<int>{ 1 } );
}

TEST( AsyncManagerTest, ThreeRequestsStoredBeforeTheWorkerWakesRunOneAfterAnother )
{
    RecordingManager manager;
    manager.request( { 1, 2, 3 } );
    manager.waitForExecuted( 3 );

    EXPECT_EQ( manager.executed(), ( std::vector<int>{ 1, 2, 3 } ) );
    // One notification: the worker went on by itself while prepareTask reported more work.
    EXPECT_EQ( manager.moreWorkReports(), ( std::vector<bool>{ true, true, false } ) );
    manager.stopWorker();
}

TEST( AsyncManagerTest, RequestAfterStopNeverRuns )
{
    RecordingManager manager;
    manager.createWorker();
    manager.stopWorker();

    // The new thread ends right after its start: the exit request stays.
    manager.request( { 5 } );
    manager.stopWorker();

    EXPECT_TRUE( manager.executed().empty() );
    EXPECT_TRUE( manager.moreWorkReports().empty() );
}
