#include "support/sample_data.h"

#include "datakit/sample_set.h"
#include "support/temp_directory.h"

std::string sampleDataDirectory( std::string& error )
{
    static const TempDirectory directory;
    static std::string writeError;
    static const bool isWritten = datakit::writeSampleSet( directory.path(), writeError );

    if ( !isWritten ) {
        error = writeError;
        return {};
    }
    return directory.path();
}
