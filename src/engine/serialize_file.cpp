/*
 * Implements the stream operations on a C file handle, turning failed calls into the sticky fail
 * bit. Reads go through readExactly and writes through writeExactly, while sizes come from
 * measureRemaining, which seeks to the end and back. With no file open, reads give 0 or nothing
 * and writes are dropped without setting the fail bit, so callers must test the result of open().
 */
#include "engine/serialize_file.h"

#include <climits>
#include <cstdint>
#include <cstdio>

#include "engine/byte_order.h"
#include "engine/system.h"

// On failure the previously opened file, if there is one, stays in place, though the fail bit is
// now set.
bool StreamFile::open( const std::string& path, const std::string& mode )
{
    FilePtr opened( std::fopen( path.c_str(), mode.c_str() ) );
    const bool failed = ( opened == nullptr );
    if ( !failed ) {
        _file = std::move( opened );
    }
    setFail( failed );
    return !fail();
}

void StreamFile::close()
{
    _file.reset();
}

int32_t StreamFile::tell()
{
    if ( !_file ) {
        return 0;
    }

    const long position = std::ftell( _file.get() );
    // A long can be wider than 32 bits, so the range is checked before the cast.
    if ( position < 0 || position > INT32_MAX ) {
        setFail( true );
        return 0;
    }
    return static_cast<int32_t>( position );
}

void StreamFile::seek( int32_t position )
{
    if ( !_file ) {
        return;
    }

    // A negative position makes fseek fail.
    if ( std::fseek( _file.get(), position, SEEK_SET ) != 0 ) {
        setFail( true );
    }
}

// At position 100 of a 250-byte file this gives 150.
std::optional<int32_t> StreamFile::measureRemaining()
{
    if ( !_file ) {
        return std::nullopt;
    }

    std::FILE* file = _file.get();
    const long position = std::ftell( file );
    if ( position < 0 || std::fseek( file, 0, SEEK_END ) != 0 ) {
        return std::nullopt;
    }

    const long end = std::ftell( file );
    // The seek back comes first in the condition, so the position is restored even when the
    // measured end is then rejected. A failed ftell gives -1, which is below the position.
    if ( std::fseek( file, position, SEEK_SET ) != 0 || end < position || end > INT32_MAX ) {
        return std::nullopt;
    }
    return static_cast<int32_t>( end - position );
}

int32_t StreamFile::totalSize()
{
    if ( !_file ) {
        return 0;
    }

    const int32_t position = tell();
    // The bit is sticky, so a failure from before this call also gives 0.
    if ( fail() ) {
        return 0;
    }
    const std::optional<int32_t> remaining = measureRemaining();
    if ( !remaining ) {
        setFail( true );
        return 0;
    }
    // Cannot overflow: the sum is the end position, which measureRemaining limits to INT32_MAX.
    return position + *remaining;
}

int32_t StreamFile::remainingSize()
{
    if ( !_file ) {
        return 0;
    }

    const std::optional<int32_t> remaining = measureRemaining();
    if ( !remaining ) {
        setFail( true );
        return 0;
    }
    return *remaining;
}

void StreamFile::skip( size_t count )
{
    if ( !_file ) {
        return;
    }

    // The limit comes before the cast because long has 32 bits on some platforms. Seeking past the
    // end of a file is no error, so going too far shows only at the next read.
    if ( count > static_cast<size_t>( INT32_MAX ) ||
         std::fseek( _file.get(), static_cast<long>( count ), SEEK_CUR ) != 0 ) {
        setFail( true );
    }
}

// The caller must have checked that a file is open. After a short read the position has still
// moved.
bool StreamFile::readExactly( void* buffer, size_t count )
{
    if ( std::fread( buffer, 1, count, _file.get() ) != count ) {
        setFail( true );
        return false;
    }
    return true;
}

uint8_t StreamFile::get8()
{
    uint8_t byte = 0;
    if ( !_file || !readExactly( &byte, 1 ) ) {
        return 0;
    }
    return byte;
}

uint16_t StreamFile::getLE16()
{
    uint8_t bytes[2] = {};
    // Both bytes are read at once, so a short read gives 0, not half a value as in memory streams.
    if ( !_file || !readExactly( bytes, sizeof( bytes ) ) ) {
        return 0;
    }
    return static_cast<uint16_t>( bytes[0] | ( bytes[1] << 8 ) );
}

uint32_t StreamFile::getLE32()
{
    uint8_t bytes[4] = {};
    if ( !_file || !readExactly( bytes, sizeof( bytes ) ) ) {
        return 0;
    }
    // Each byte is widened first: shifting a promoted int left by 24 could reach its sign bit.
    return static_cast<uint32_t>( bytes[0] ) | ( static_cast<uint32_t>( bytes[1] ) << 8 ) |
           ( static_cast<uint32_t>( bytes[2] ) << 16 ) | ( static_cast<uint32_t>( bytes[3] ) << 24 );
}

// The bytes 12 34 are read as 0x3412 and swapped to 0x1234; a failed read stays 0.
uint16_t StreamFile::getBE16()
{
    return swapBytes16( getLE16() );
}

uint32_t StreamFile::getBE32()
{
    return swapBytes32( getLE32() );
}

std::vector<uint8_t> StreamFile::getRaw( size_t count )
{
    if ( !_file ) {
        return {};
    }

    // When the size cannot be measured, an explicit count is still tried, and readExactly decides.
    const std::optional<int32_t> remaining = measureRemaining();
    if ( count == 0 ) {
        if ( !remaining ) {
            setFail( true );
            return {};
        }
        count = static_cast<size_t>( *remaining );
        // Nothing left to read is a success, so the fail bit is not touched.
        if ( count == 0 ) {
            return {};
        }
    } else if ( remaining && count > static_cast<size_t>( *remaining ) ) {
        // The read could not complete: fail now rather than allocate for bytes that are not there.
        setFail( true );
        return {};
    }

    std::vector<uint8_t> result = makeZeroedBytes( count );
    if ( !readExactly( result.data(), count ) ) {
        return {};
    }
    return result;
}

void StreamFile::writeExactly( const void* data, size_t count )
{
    if ( !_file ) {
        return;
    }
    if ( std::fwrite( data, 1, count, _file.get() ) != count ) {
        setFail( true );
    }
}

void StreamFile::put8( uint8_t value )
{
    writeExactly( &value, 1 );
}

void StreamFile::putLE16( uint16_t value )
{
    uint8_t bytes[2];
    storeLE16( bytes, value );
    writeExactly( bytes, sizeof( bytes ) );
}

void StreamFile::putLE32( uint32_t value )
{
    uint8_t bytes[4];
    storeLE32( bytes, value );
    writeExactly( bytes, sizeof( bytes ) );
}

// Swapping first makes the little-endian store put the high byte in front: 0x1234 is written as 12
// 34.
void StreamFile::putBE16( uint16_t value )
{
    putLE16( swapBytes16( value ) );
}

void StreamFile::putBE32( uint32_t value )
{
    putLE32( swapBytes32( value ) );
}

void StreamFile::putRaw( const void* data, size_t count )
{
    // With a count of 0 the data pointer is not used, so it may be null.
    if ( count == 0 ) {
        return;
    }
    writeExactly( data, count );
}
