#pragma once

// The few POSIX calls that the tests make, for the Windows build, where this header is included first in every
// test source.

#if defined( _WIN32 )
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>

#include <direct.h>

inline int setenv( const char* name, const char* value, int overwrite )
{
    if ( overwrite == 0 && std::getenv( name ) != nullptr ) {
        return 0;
    }
    return _putenv_s( name, value ) == 0 ? 0 : -1;
}

// An empty value removes the variable.
inline int unsetenv( const char* name )
{
    return _putenv_s( name, "" ) == 0 ? 0 : -1;
}

// Windows' localtime_s takes its arguments the other way round and answers an error number.
inline std::tm* localtime_r( const std::time_t* time, std::tm* result )
{
    return localtime_s( result, time ) == 0 ? result : nullptr;
}

// Replaces the trailing "XXXXXX" with random letters and digits until a new directory is made.
inline char* mkdtemp( char* pattern )
{
    const std::string text( pattern );
    const size_t length = text.size();
    if ( length < 6 || text.compare( length - 6, 6, "XXXXXX" ) != 0 ) {
        return nullptr;
    }

    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    std::mt19937 generator( device() );
    std::uniform_int_distribution<size_t> pick( 0, sizeof( letters ) - 2 );
    for ( int attempt = 0; attempt < 100; ++attempt ) {
        for ( size_t i = length - 6; i < length; ++i ) {
            pattern[i] = letters[pick( generator )];
        }
        if ( _mkdir( pattern ) == 0 ) {
            return pattern;
        }
    }
    return nullptr;
}
#endif
