/*
 * Starts a program with fork and execve, sends its output to two files in a folder the caller
 * names, and collects its exit status by polling. An exit becomes known only through waitForExit,
 * which reaps the process and records the result; hasExited, sendSignal and the destructor all go
 * by that record. The output readers open the files afresh on each call, so they also work while
 * the program runs.
 */
#include "support/process.h"

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "support/temp_directory.h"

extern char** environ;

ChildProcess::~ChildProcess()
{
    // Once the exit has been collected the system may give the pid to another process, so only an
    // uncollected child is killed. The blocking waitpid then reaps it, so that no zombie stays
    // behind.
    if ( _pid > 0 && !_exited ) {
        kill( _pid, SIGKILL );
        int status = 0;
        waitpid( _pid, &status, 0 );
    }
}

bool ChildProcess::start( const std::string& program, const std::vector<std::string>& arguments,
                          const std::map<std::string, std::string>& environment,
                          const std::vector<std::string>& removed, const std::string& outputDirectory )
{
    _outputDirectory = outputDirectory;

    // A map keeps one value per name, so an override replaces the inherited entry instead of
    // adding a second one.
    std::map<std::string, std::string> variables;
    for ( char** entry = environ; *entry != nullptr; ++entry ) {
        const std::string text( *entry );
        const size_t separator = text.find( '=' );
        if ( separator != std::string::npos ) {
            variables[text.substr( 0, separator )] = text.substr( separator + 1 );
        }
    }
    // Removal comes before the additions: a name in both `removed` and `environment` ends up with
    // the given value.
    for ( const std::string& name : removed ) {
        variables.erase( name );
    }
    for ( const auto& [name, value] : environment ) {
        variables[name] = value;
    }

    std::vector<std::string> environmentTexts;
    for ( const auto& [name, value] : variables ) {
        environmentTexts.push_back( name + "=" + value );
    }

    // By convention the first argument is the program itself. It also serves as the path for
    // execve, which does not search PATH.
    std::vector<std::string> argumentTexts{ program };
    argumentTexts.insert( argumentTexts.end(), arguments.begin(), arguments.end() );

    // Everything the child needs is prepared before fork, so the child only calls async-signal-safe functions.
    std::vector<char*> argv;
    // The pointers refer to the strings' own buffers, so argumentTexts and environmentTexts must
    // not change from here until execve.
    for ( std::string& text : argumentTexts ) {
        argv.push_back( text.data() );
    }
    argv.push_back( nullptr );
    std::vector<char*> envp;
    for ( std::string& text : environmentTexts ) {
        envp.push_back( text.data() );
    }
    envp.push_back( nullptr );

    const std::string outputPath = outputDirectory + "/stdout.txt";
    const std::string errorPath = outputDirectory + "/stderr.txt";
    // The child truncates them only once it runs: until then a reader would see the output of an earlier process
    // started in the same folder (a retried X server's display number, say).
    std::remove( outputPath.c_str() );
    std::remove( errorPath.c_str() );

    _pid = fork();
    if ( _pid < 0 ) {
        return false;
    }
    if ( _pid == 0 ) {
        const int input = open( "/dev/null", O_RDONLY );
        const int output = open( outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644 );
        const int error = open( errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644 );
        // If a file could not be opened, the child keeps the stream it inherited from this
        // process.
        if ( input >= 0 ) {
            dup2( input, 0 );
        }
        if ( output >= 0 ) {
            dup2( output, 1 );
        }
        if ( error >= 0 ) {
            dup2( error, 2 );
        }
        // The program gets only its standard streams: what it holds open is then its own (a soak run counts it),
        // not the test's X connections, pipes and files.
        close_range( 3, ~0U, 0 );
        execve( argv[0], argv.data(), envp.data() );
        // Reached only when execve fails. The parent's start has returned true or will do so, and
        // the failure shows up later as exit status 127. _exit skips the exit handlers and stdio
        // buffers copied from the parent.
        _exit( 127 );
    }

    return true;
}

std::optional<int> ChildProcess::waitForExit( std::chrono::milliseconds timeout )
{
    // A process can be reaped only once, so later calls answer from the stored result.
    if ( _exited ) {
        return _status;
    }
    if ( _pid <= 0 ) {
        return std::nullopt;
    }

    waitUntil(
        [this]() {
            int status = 0;
            // WNOHANG makes waitpid return 0 at once while the child still runs, which lets the
            // timeout apply.
            const pid_t result = waitpid( _pid, &status, WNOHANG );
            if ( result == _pid ) {
                _exited = true;
                // Death by a signal sets _exited but leaves _status empty. A caller tells it from
                // a timeout by hasExited.
                if ( WIFEXITED( status ) ) {
                    _status = WEXITSTATUS( status );
                }
                return true;
            }
            return false;
        },
        timeout );

    return _exited ? _status : std::nullopt;
}

bool ChildProcess::sendSignal( int signalNumber ) const
{
    // The pid must be positive: kill with -1, the value before start, would signal every process
    // this user may signal.
    return _pid > 0 && !_exited && kill( _pid, signalNumber ) == 0;
}

bool ChildProcess::catchesSignal( int signalNumber ) const
{
    // The mask read below has 64 bits, one for each signal from 1 to 64; other numbers would give
    // an invalid shift.
    if ( _pid <= 0 || _exited || signalNumber < 1 || signalNumber > 64 ) {
        return false;
    }

    std::istringstream status( readTextFile( "/proc/" + std::to_string( _pid ) + "/status" ) );
    std::string line;
    while ( std::getline( status, line ) ) {
        if ( line.rfind( "SigCgt:", 0 ) == 0 ) {
            // The text after the seven characters of "SigCgt:" is a hexadecimal mask in which
            // signal n has bit n - 1. SIGTERM is 15, so its bit is 14: a mask of 4000 means that
            // it is caught.
            const uint64_t caught = std::stoull( line.substr( 7 ), nullptr, 16 );
            return ( caught >> ( signalNumber - 1 ) & 1 ) != 0;
        }
    }
    return false;
}

std::string ChildProcess::standardOutput() const
{
    return readTextFile( _outputDirectory + "/stdout.txt" );
}

std::string ChildProcess::standardError() const
{
    return readTextFile( _outputDirectory + "/stderr.txt" );
}
