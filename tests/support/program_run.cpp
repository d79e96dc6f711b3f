/*
 * Runs a program to its end and returns its status with both output texts. runProgram resolves the
 * name, starts a ChildProcess that writes into a temporary folder, waits, kills it if the time is
 * up, and reads the files before the folder object goes out of scope.
 */
#include "support/program_run.h"

#include <csignal>
#include <cstdlib>
#include <sstream>
#include <sys/stat.h>

#include "support/process.h"
#include "support/temp_directory.h"

std::string findProgram( const std::string& name )
{
    if ( name.find( '/' ) != std::string::npos ) {
        return name;
    }
    const char* path = std::getenv( "PATH" );
    std::istringstream directories( path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin" );
    std::string directory;
    while ( std::getline( directories, directory, ':' ) ) {
        const std::string candidate = directory + "/" + name;
        struct stat status
        {};
        // Directories carry execute bits too, so the candidate must be a regular file. Any one
        // execute bit is enough: mode 0755 passes, 0644 does not.
        if ( stat( candidate.c_str(), &status ) == 0 && S_ISREG( status.st_mode ) && ( status.st_mode & 0111 ) != 0 ) {
            return candidate;
        }
    }
    return name;
}

ProgramResult runProgram( const std::string& program, const std::vector<std::string>& arguments,
                          const std::map<std::string, std::string>& environment, std::chrono::milliseconds timeout,
                          const std::vector<std::string>& removed )
{
    // Declared before the process, so it is destroyed after it and the child is gone by then.
    const TempDirectory output;
    ChildProcess process;
    ProgramResult result;
    // start reports only a failed fork. A path that cannot be executed comes back as status 127.
    if ( !process.start( findProgram( program ), arguments, environment, removed, output.path() ) ) {
        return result;
    }

    result.status = process.waitForExit( timeout );
    // An empty status can also mean death by a signal, so hasExited decides whether the time ran
    // out. The second wait reaps the killed process.
    if ( !process.hasExited() ) {
        process.sendSignal( SIGKILL );
        process.waitForExit( std::chrono::seconds( 10 ) );
        result.status.reset();
    }
    result.output = process.standardOutput();
    result.errorOutput = process.standardError();
    return result;
}
