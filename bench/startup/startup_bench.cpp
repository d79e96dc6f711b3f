// Start-up benchmark, run on demand: the engine on the kit's sample set against a bare SDL2 program of the same
// window size, both started the same number of times under a private Xvfb with SDL's dummy audio driver, one after
// the other in alternating order. A preloaded probe (present_probe.cpp) notes when each program presents its first
// frame that is not all black; after that the program is left to settle (the menu music starts), its peak resident
// memory (VmHWM) is read and it is asked to quit.
//
// Prints, for each menu size, the medians of the first drawn frame and of the peak memory of both programs, their
// ratio and difference, the median and quartiles of the ratio within each pair of runs (steadier than the ratio of
// medians when the machine drifts), the processor time both had used by their first drawn frame, the median time of
// each start-up milestone, and the load average around the series.
// Usage: startup_bench [runs] [settle milliseconds] [engine program, to compare another build]
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
using Clock = std::chrono::steady_clock;

struct RunResult
{
    bool isComplete = false;
    std::map<std::string, double> milestonesMs;
    double peakMiB = 0;
};

struct Program
{
    std::string label;
    std::vector<std::string> arguments;
    std::map<std::string, std::string> environment;
    std::vector<RunResult> runs;
};

std::string readFile( const std::string& path )
{
    std::ifstream file( path );
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string loadAverage()
{
    std::istringstream text( readFile( "/proc/loadavg" ) );
    std::string one;
    std::string five;
    text >> one >> five;
    return one + " / " + five;
}

int64_t monotonicNs()
{
    timespec now{};
    clock_gettime( CLOCK_MONOTONIC, &now );
    return static_cast<int64_t>( now.tv_sec ) * 1000000000 + now.tv_nsec;
}

double readPeakMiB( pid_t pid )
{
    std::istringstream status( readFile( "/proc/" + std::to_string( pid ) + "/status" ) );
    std::string line;
    while ( std::getline( status, line ) ) {
        if ( line.rfind( "VmHWM:", 0 ) == 0 ) {
            return std::strtod( line.c_str() + 6, nullptr ) / 1024.0;
        }
    }
    return 0;
}

std::map<std::string, double> readMilestones( const std::string& path )
{
    std::map<std::string, double> milestones;
    std::istringstream text( readFile( path ) );
    std::string name;
    long long microseconds = 0;
    while ( text >> name >> microseconds ) {
        // The first occurrence counts: a program may create a second window or renderer later.
        milestones.emplace( name, static_cast<double>( microseconds ) / 1000.0 );
    }
    return milestones;
}

pid_t spawn( const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment )
{
    std::vector<std::string> variables;
    for ( char** entry = environ; *entry != nullptr; ++entry ) {
        const std::string variable = *entry;
        const std::string name = variable.substr( 0, variable.find( '=' ) );
        if ( environment.count( name ) == 0 ) {
            variables.push_back( variable );
        }
    }
    for ( const auto& [name, value] : environment ) {
        variables.push_back( name + "=" + value );
    }

    const pid_t pid = fork();
    if ( pid != 0 ) {
        return pid;
    }

    // The clock starts here, in the child, just before exec: the same for every program.
    variables.push_back( "STARTUP_PROBE_EXEC_NS=" + std::to_string( monotonicNs() ) );
    std::vector<char*> argv;
    for ( const std::string& argument : arguments ) {
        argv.push_back( const_cast<char*>( argument.c_str() ) );
    }
    argv.push_back( nullptr );
    std::vector<char*> envp;
    for ( const std::string& variable : variables ) {
        envp.push_back( const_cast<char*>( variable.c_str() ) );
    }
    envp.push_back( nullptr );

    const int devNull = open( "/dev/null", O_RDWR );
    dup2( devNull, STDIN_FILENO );
    dup2( devNull, STDOUT_FILENO );
    dup2( devNull, STDERR_FILENO );
    execve( argv[0], argv.data(), envp.data() );
    _exit( 127 );
}

void stop( pid_t pid )
{
    kill( pid, SIGTERM );
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds( 5 );
    int status = 0;
    while ( waitpid( pid, &status, WNOHANG ) == 0 ) {
        if ( Clock::now() > deadline ) {
            kill( pid, SIGKILL );
            waitpid( pid, &status, 0 );
            return;
        }
        std::this_thread::sleep_for( std::chrono::milliseconds( 5 ) );
    }
}

RunResult runOnce( const Program& program, const std::string& probeOutput, const int settleMs )
{
    unlink( probeOutput.c_str() );
    std::map<std::string, std::string> environment = program.environment;
    environment["STARTUP_PROBE_OUTPUT"] = probeOutput;

    RunResult result;
    const pid_t pid = spawn( program.arguments, environment );
    if ( pid < 0 ) {
        return result;
    }

    const Clock::time_point deadline = Clock::now() + std::chrono::seconds( 30 );
    while ( Clock::now() < deadline ) {
        if ( readFile( probeOutput ).find( "first-non-black-present" ) != std::string::npos ) {
            result.isComplete = true;
            break;
        }
        int status = 0;
        if ( waitpid( pid, &status, WNOHANG ) == pid ) {
            return result;
        }
        std::this_thread::sleep_for( std::chrono::milliseconds( 2 ) );
    }

    std::this_thread::sleep_for( std::chrono::milliseconds( settleMs ) );
    result.peakMiB = readPeakMiB( pid );
    stop( pid );
    result.milestonesMs = readMilestones( probeOutput );
    return result;
}

double median( std::vector<double> values )
{
    if ( values.empty() ) {
        return 0;
    }
    std::sort( values.begin(), values.end() );
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : ( values[middle - 1] + values[middle] ) / 2;
}

double medianMilestone( const Program& program, const std::string& name )
{
    std::vector<double> values;
    for ( const RunResult& run : program.runs ) {
        const auto found = run.milestonesMs.find( name );
        if ( run.isComplete && found != run.milestonesMs.end() ) {
            values.push_back( found->second );
        }
    }
    return median( values );
}

double medianPeak( const Program& program )
{
    std::vector<double> values;
    for ( const RunResult& run : program.runs ) {
        if ( run.isComplete ) {
            values.push_back( run.peakMiB );
        }
    }
    return median( values );
}

// The value below which the share q of the sorted values lies, read between neighbours; 0 without values.
double quantile( std::vector<double> values, const double q )
{
    if ( values.empty() ) {
        return 0;
    }
    std::sort( values.begin(), values.end() );
    const double position = q * static_cast<double>( values.size() - 1 );
    const size_t below = static_cast<size_t>( position );
    const size_t above = std::min( below + 1, values.size() - 1 );
    return values[below] + ( values[above] - values[below] ) * ( position - static_cast<double>( below ) );
}

// The engine's milestone over the bare program's in each pair of runs made one after the other, for the pairs where
// both completed: the machine's slow drift over a series then cancels out within a pair.
std::vector<double> pairedRatios( const Program& engine, const Program& bare, const std::string& name )
{
    std::vector<double> ratios;
    for ( size_t i = 0; i < engine.runs.size() && i < bare.runs.size(); ++i ) {
        const RunResult& engineRun = engine.runs[i];
        const RunResult& bareRun = bare.runs[i];
        const auto engineValue = engineRun.milestonesMs.find( name );
        const auto bareValue = bareRun.milestonesMs.find( name );
        if ( engineRun.isComplete && bareRun.isComplete && engineValue != engineRun.milestonesMs.end() &&
             bareValue != bareRun.milestonesMs.end() && bareValue->second > 0 ) {
            ratios.push_back( engineValue->second / bareValue->second );
        }
    }
    return ratios;
}

size_t completeRuns( const Program& program )
{
    return static_cast<size_t>( std::count_if( program.runs.begin(), program.runs.end(),
                                               []( const RunResult& run ) { return run.isComplete; } ) );
}

// Xvfb picks a free display and writes its number to the given descriptor.
pid_t startXvfb( std::string& display )
{
    int pipeEnds[2];
    if ( pipe( pipeEnds ) != 0 ) {
        return -1;
    }
    const pid_t pid = fork();
    if ( pid == 0 ) {
        close( pipeEnds[0] );
        const int devNull = open( "/dev/null", O_RDWR );
        dup2( devNull, STDOUT_FILENO );
        dup2( devNull, STDERR_FILENO );
        const std::string descriptor = std::to_string( pipeEnds[1] );
        execlp( "Xvfb", "Xvfb", "-displayfd", descriptor.c_str(), "-screen", "0", "1600x1280x24", "-nolisten", "tcp",
                "-noreset", static_cast<char*>( nullptr ) );
        _exit( 127 );
    }
    close( pipeEnds[1] );
    // The number comes once the server accepts connections, ended by a line break.
    std::string number;
    char character = 0;
    while ( read( pipeEnds[0], &character, 1 ) == 1 && character != '\n' ) {
        number += character;
    }
    close( pipeEnds[0] );
    if ( number.empty() || number.find_first_not_of( "0123456789" ) != std::string::npos ) {
        kill( pid, SIGTERM );
        waitpid( pid, nullptr, 0 );
        return -1;
    }
    display = ":" + number;
    return pid;
}

void printMilestones( const Program& program )
{
    static const char* const names[] = {
        "libraries-loaded",     "sdl-init-called",  "sdl-initialised",        "audio-opened",
        "window-created",       "renderer-created", "texture-created",        "first-draw",
        "first-present-called", "first-present",    "first-non-black-present"
    };
    std::printf( "  %-8s", program.label.c_str() );
    for ( const char* name : names ) {
        std::printf( " %s %.1f", name, medianMilestone( program, name ) );
    }
    std::printf( "\n" );
    // Processor time by thread at the first drawn frame, as the probe names them.
    std::set<std::string> threads;
    for ( const RunResult& run : program.runs ) {
        for ( const auto& [name, value] : run.milestonesMs ) {
            if ( name.rfind( "thread-", 0 ) == 0 ) {
                threads.insert( name );
            }
        }
    }
    std::printf( "  %-8s processor ms by thread:", "" );
    for ( const std::string& name : threads ) {
        std::printf( " %s %.1f", name.c_str() + 7, medianMilestone( program, name ) );
    }
    std::printf( "\n" );
}
} // namespace

int main( int argc, char** argv )
{
    const int runs = argc > 1 ? std::max( 1, std::atoi( argv[1] ) ) : 9;
    const int settleMs = argc > 2 ? std::max( 0, std::atoi( argv[2] ) ) : 1500;
    const std::string engineProgram = argc > 3 ? argv[3] : TARNWICK_PROGRAM;

    std::string display;
    const pid_t xvfb = startXvfb( display );
    if ( xvfb < 0 ) {
        std::fprintf( stderr, "Xvfb could not be started\n" );
        return 1;
    }

    char directoryTemplate[] = "/tmp/tarnwick_startup_bench_XXXXXX";
    const std::string work = mkdtemp( directoryTemplate ) != nullptr ? directoryTemplate : "";
    if ( work.empty() ) {
        kill( xvfb, SIGTERM );
        return 1;
    }
    const std::string probeOutput = work + "/probe.txt";

    std::printf( "startup bench: %s, %d runs each, settle %d ms, display %s, %ld processors\n", engineProgram.c_str(),
                 runs, settleMs, display.c_str(), sysconf( _SC_NPROCESSORS_ONLN ) );

    const std::pair<int, int> sizes[] = { { 800, 600 }, { 1280, 1024 } };
    for ( const auto& [width, height] : sizes ) {
        const std::string size = std::to_string( width ) + "x" + std::to_string( height );
        const std::string home = work + "/home_" + size;
        mkdir( home.c_str(), 0700 );
        mkdir( ( home + "/.tarnwick" ).c_str(), 0700 );
        std::ofstream( home + "/.tarnwick/tarnwick.cfg" ) << "resolution = " << size << ":" << size << "\n";

        const std::map<std::string, std::string> common{ { "DISPLAY", display },
                                                         { "SDL_VIDEODRIVER", "x11" },
                                                         { "SDL_AUDIODRIVER", "dummy" },
                                                         { "LD_PRELOAD", STARTUP_PROBE_LIBRARY },
                                                         { "HOME", home },
                                                         { "XDG_CONFIG_HOME", home + "/.config" } };
        Program engine{ "engine", { engineProgram }, common, {} };
        engine.environment["TARNWICK_DATA"] = SAMPLE_DATA_DIRECTORY;
        Program bare{ "bare", { BARE_WINDOW_PROGRAM, std::to_string( width ), std::to_string( height ) }, common, {} };

        // One unmeasured start each: files written on a first run, the page cache.
        runOnce( engine, probeOutput, 200 );
        runOnce( bare, probeOutput, 200 );

        const std::string loadBefore = loadAverage();
        for ( int run = 0; run < runs; ++run ) {
            Program& first = run % 2 == 0 ? engine : bare;
            Program& second = run % 2 == 0 ? bare : engine;
            first.runs.push_back( runOnce( first, probeOutput, settleMs ) );
            second.runs.push_back( runOnce( second, probeOutput, settleMs ) );
        }
        const std::string loadAfter = loadAverage();

        const double engineFrame = medianMilestone( engine, "first-non-black-present" );
        const double bareFrame = medianMilestone( bare, "first-non-black-present" );
        const double enginePeak = medianPeak( engine );
        const double barePeak = medianPeak( bare );
        std::printf( "%s: first drawn frame engine %.1f ms, bare %.1f ms, ratio %.3f; peak memory engine %.1f MiB, "
                     "bare %.1f MiB, difference %.1f MiB; complete runs %zu/%d and %zu/%d; load average (1 / 5 min) "
                     "before %s, after %s\n",
                     size.c_str(), engineFrame, bareFrame, bareFrame > 0 ? engineFrame / bareFrame : 0.0, enginePeak,
                     barePeak, enginePeak - barePeak, completeRuns( engine ), runs, completeRuns( bare ), runs,
                     loadBefore.c_str(), loadAfter.c_str() );
        const std::vector<double> ratios = pairedRatios( engine, bare, "first-non-black-present" );
        std::printf( "%s: first drawn frame, ratio within each pair of runs: median %.3f, quartiles %.3f to %.3f, "
                     "%zu pairs\n",
                     size.c_str(), median( ratios ), quantile( ratios, 0.25 ), quantile( ratios, 0.75 ),
                     ratios.size() );
        const double engineProcessor = medianMilestone( engine, "processor-time-at-first-non-black-present" );
        const double bareProcessor = medianMilestone( bare, "processor-time-at-first-non-black-present" );
        std::printf(
            "%s: processor time to the first drawn frame (all threads, less sensitive to load) engine %.1f ms, "
            "bare %.1f ms, ratio %.3f\n",
            size.c_str(), engineProcessor, bareProcessor, bareProcessor > 0 ? engineProcessor / bareProcessor : 0.0 );
        std::printf( "  milestones, median ms after exec:\n" );
        printMilestones( engine );
        printMilestones( bare );
        std::fflush( stdout );
    }

    kill( xvfb, SIGTERM );
    waitpid( xvfb, nullptr, 0 );
    return 0;
}
