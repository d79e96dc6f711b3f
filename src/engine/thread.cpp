#include "engine/thread.h"

#include <cerrno>
#include <system_error>

#include <SDL_thread.h>

#include "engine/check.h"
#include "engine/system.h"

namespace MultiThreading
{
void AsyncManager::createWorker()
{
    if ( _workerThread || _isWorkerOnMainThread ) {
        return;
    }

    if ( areWorkersOnMainThread() ) {
        // As after a thread's start: nothing is pending, and a worker made after stopWorker takes no task.
        const std::lock_guard<std::mutex> lock( _mutex );
        _runFlag = false;
        _isWorkerOnMainThread = true;
        return;
    }

    // No thread exists yet, so nobody else reads the flag; the worker clears it to say that it runs.
    _runFlag = true;

    try {
        _workerThread = std::make_unique<std::thread>( [this]() {
            prepareWorkerThread();
            workerLoop( this );
            // SDL keeps per-thread data (its error text) for every thread that calls it, and frees it by itself
            // only for the threads it started.
            SDL_TLSCleanup();
        } );
    } catch ( const std::system_error& ) {
        throw std::system_error( std::make_error_code( std::errc::resource_unavailable_try_again ) );
    }

    std::unique_lock<std::mutex> lock( _mutex );
    _startCondition.wait( lock, [this]() { return !_runFlag; } );
}

void AsyncManager::stopWorker()
{
    if ( _isWorkerOnMainThread ) {
        const std::lock_guard<std::mutex> lock( _mutex );
        _exitFlag = true;
        _runFlag = true;
        if ( _pendingRun != 0 ) {
            cancelCallFromEventLoop( _pendingRun );
            _pendingRun = 0;
        }
        _isWorkerOnMainThread = false;
        return;
    }

    if ( !_workerThread ) {
        return;
    }

    {
        const std::lock_guard<std::mutex> lock( _mutex );
        _exitFlag = true;
        // A waiting worker leaves its wait only when it sees work.
        _runFlag = true;
    }
    _workCondition.notify_all();

    _workerThread->join();
    _workerThread.reset();
}

void AsyncManager::notifyWorker()
{
    _runFlag = true;
    if ( _isWorkerOnMainThread ) {
        if ( _pendingRun == 0 && !_exitFlag ) {
            _pendingRun = callFromEventLoop( &AsyncManager::runPendingTasks, this );
        }
        return;
    }
    _workCondition.notify_all();
}

void AsyncManager::runPendingTasks( void* argument )
{
    AsyncManager* manager = static_cast<AsyncManager*>( argument );
    if ( !ENGINE_CHECK( manager != nullptr ) ) {
        return;
    }

    {
        const std::lock_guard<std::mutex> lock( manager->_mutex );
        manager->_pendingRun = 0;
    }

    // The worker loop after its wait: this call ends where a thread would wait for work, and the next notifyWorker
    // has the browser call it again.
    while ( true ) {
        {
            const std::lock_guard<std::mutex> lock( manager->_mutex );
            if ( !manager->_runFlag || manager->_exitFlag ) {
                return;
            }
            if ( !manager->prepareTask() ) {
                manager->_runFlag = false;
            }
        }

        manager->executeTask();
    }
}

void AsyncManager::workerLoop( AsyncManager* manager )
{
    if ( !ENGINE_CHECK( manager != nullptr ) ) {
        return;
    }

    {
        const std::lock_guard<std::mutex> lock( manager->_mutex );
        manager->_runFlag = false;
    }
    manager->_startCondition.notify_one();

    if ( manager->_exitFlag ) {
        return;
    }

    while ( true ) {
        {
            std::unique_lock<std::mutex> lock( manager->_mutex );
            manager->_workCondition.wait( lock, [manager]() { return manager->_runFlag; } );
        }

        if ( manager->_exitFlag ) {
            return;
        }

        {
            const std::lock_guard<std::mutex> lock( manager->_mutex );
            if ( !manager->prepareTask() ) {
                manager->_runFlag = false;
            }
        }

        manager->executeTask();

        if ( manager->_exitFlag ) {
            return;
        }
    }
}
} // namespace MultiThreading
