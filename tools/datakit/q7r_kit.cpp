// q7r-kit: writes, lists, checks, extracts and packs the game's resource archives, prints translation
// catalogues and draws the engine's icon.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "datakit/kit_commands.h"

namespace
{
using Command = int ( * )( const std::vector<std::string>&, std::ostream&, std::ostream& );

// One row serves both dispatch and help: main compares name with the first argument, and
// printUsage prints usage after the program's name.
struct CommandEntry
{
    const char* name;
    const char* usage;
    // Takes the arguments after the command name, then the output and error streams; its result
    // becomes the exit status.
    Command run;
};

// Rows are searched from the top and the first match wins, so names must be unique. The usage text
// lists them in this order.
const CommandEntry COMMANDS[] = {
    { "sample", "sample DIR                     write DIR/data/valdmoor.q7r and DIR/data/music.q7r",
      datakit::runSampleCommand },
    { "list", "list ARCHIVE                   one line per entry: name, kind, sizes, reference",
      datakit::runListCommand },
    { "pieces", "pieces ARCHIVE DIR [ENTRY...] [-- ENTRY...]  cut into pieces fetched one by one, with their list",
      datakit::runPiecesCommand },
    { "check", "check ARCHIVE...               inflate and decode every entry, name each failure",
      datakit::runCheckCommand },
    { "extract", "extract ARCHIVE DIR [ENTRY...] write the inflated entries, pictures also as PNG",
      datakit::runExtractCommand },
    { "pack", "pack DIR ARCHIVE               build an archive from the files of a folder", datakit::runPackCommand },
    { "catalogue", "catalogue FILE.mo              the messages of a translation catalogue, in byte order of the ids",
      datakit::runCatalogueCommand },
    { "doctor", "doctor [PROGRAM]               what the game finds and can open when started, and what fails",
      datakit::runDoctorCommand },
    { "icon", "icon SIZE PNG                  draw the engine's icon, SIZE x SIZE pixels, as a PNG file",
      datakit::runIconCommand },
};

void printUsage( std::ostream& out )
{
    out << "usage: q7r-kit COMMAND ARGUMENTS\n";
    for ( const CommandEntry& command : COMMANDS ) {
        out << "  q7r-kit " << command.usage << "\n";
    }
}
} // namespace

int main( int argc, char** argv )
{
    // This must come before argv is read further: with argc 1, argv + 2 would lie beyond argv +
    // argc and the range below would be invalid.
    if ( argc < 2 ) {
        printUsage( std::cerr );
        return 2;
    }
    const std::string name = argv[1];
    // For "q7r-kit list a.q7r", argc is 3 and this holds only "a.q7r"; with argc 2 it is empty.
    const std::vector<std::string> arguments( argv + 2, argv + argc );
    for ( const CommandEntry& command : COMMANDS ) {
        if ( name == command.name ) {
            // A standard exception from a command ends as one line naming that command and status
            // 1.
            try {
                return command.run( arguments, std::cout, std::cerr );
            } catch ( const std::exception& exception ) {
                std::cerr << "q7r-kit " << name << ": " << exception.what() << "\n";
                return 1;
            }
        }
    }
    // Reached only when no row matched, since a matching command returns from inside the loop.
    printUsage( std::cerr );
    return 2;
}
