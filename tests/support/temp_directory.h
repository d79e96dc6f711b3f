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

// Reads a whole file; empty when it cannot be read.
std::string readTextFile( const std::string& path );
void writeTextFile( const std::string& path, const std::string& text );
