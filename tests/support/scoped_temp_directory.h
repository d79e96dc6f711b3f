#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A fresh directory under the system's temporary directory, removed with everything in it on destruction.
class ScopedTempDirectory
{
public:
    ScopedTempDirectory();
    ScopedTempDirectory( const ScopedTempDirectory& ) = delete;
    ScopedTempDirectory& operator=( const ScopedTempDirectory& ) = delete;
    ~ScopedTempDirectory();

    const std::string& path() const { return _path; }
    std::string file( const std::string& name ) const { return _path + "/" + name; }

private:
    std::string _path;
};

// Writes the bytes as the whole file; false when it cannot be written.
bool writeFileBytes( const std::string& path, const std::vector<uint8_t>& bytes );
std::vector<uint8_t> readFileBytes( const std::string& path );
std::string readFileText( const std::string& path );
