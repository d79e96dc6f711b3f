#pragma once

#include <string>

// A fresh directory under the system's temporary directory, removed with everything in it on destruction.
class TempDirectory
{
public:
    TempDirectory();
    TempDirectory( const TempDirectory& ) = delete;
    TempDirectory& operator=( const TempDirectory& ) = delete;
    ~TempDirectory();

    const std::string& path() const { return _path; }

    // Joins the name to the directory.
    std::string file( const std::string& name ) const;

private:
    std::string _path;
};

// Reads a whole file, byte for byte; empty when it cannot be read.
std::string readTextFile( const std::string& path );
// Reads a whole text file with either line end, giving every line a bare newline; empty when it cannot be read.
std::string readTextLines( const std::string& path );
// The text as the program's text files hold it on this system: a carriage return before every newline on Windows.
std::string withSystemLineEnds( const std::string& text );
void writeTextFile( const std::string& path, const std::string& text );
