/*
 * Turns integers, strings and raw blocks into bytes in memory and back. The stream operators go
 * through get16/get32 and put16/put32, which pick the byte order from a flag, and end in the
 * virtual operations that memory and file streams implement. In memory, four pointers mark the
 * block's start, the read position, the end of the written bytes and the block's end; reading
 * moves the second towards the third, writing moves the third towards the fourth. Only the
 * read-write stream grows, and growing moves its block.
 */
#include "engine/serialize.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/byte_order.h"
#include "engine/check.h"
#include "engine/serialize_file.h"

namespace
{
// The floor also keeps growth by half working: a capacity of 1 plus 1 / 2 would stay 1.
constexpr size_t MINIMUM_BLOCK_SIZE = 1024;
} // namespace

void StreamBase::setFail( bool failed )
{
    if ( failed ) {
        _flags |= FLAG_FAIL;
    } else {
        _flags &= ~FLAG_FAIL;
    }
}

// Affects only later typed operations, so one stream can mix byte orders. The flags live in a
// virtual base, so a read-write stream has one order for both directions.
void StreamBase::setBigEndian( bool bigEndian )
{
    if ( bigEndian ) {
        _flags |= FLAG_BIG_ENDIAN;
    } else {
        _flags &= ~FLAG_BIG_ENDIAN;
    }
}

uint16_t IStreamBase::get16()
{
    return isBigEndian() ? getBE16() : getLE16();
}

uint32_t IStreamBase::get32()
{
    return isBigEndian() ? getBE32() : getLE32();
}

// A count of 0 takes all the remaining bytes, as getRaw does.
std::string IStreamBase::toString( size_t count )
{
    const std::vector<uint8_t> bytes = getRaw( count );
    const auto zero = std::find( bytes.begin(), bytes.end(), 0 );
    return std::string( bytes.begin(), zero );
}

IStreamBase& IStreamBase::operator>>( bool& value )
{
    value = get8() != 0;
    return *this;
}

IStreamBase& IStreamBase::operator>>( char& value )
{
    value = static_cast<char>( get8() );
    return *this;
}

IStreamBase& IStreamBase::operator>>( int8_t& value )
{
    value = static_cast<int8_t>( get8() );
    return *this;
}

IStreamBase& IStreamBase::operator>>( uint8_t& value )
{
    value = get8();
    return *this;
}

IStreamBase& IStreamBase::operator>>( int16_t& value )
{
    value = static_cast<int16_t>( get16() );
    return *this;
}

IStreamBase& IStreamBase::operator>>( uint16_t& value )
{
    value = get16();
    return *this;
}

IStreamBase& IStreamBase::operator>>( int32_t& value )
{
    value = static_cast<int32_t>( get32() );
    return *this;
}

IStreamBase& IStreamBase::operator>>( uint32_t& value )
{
    value = get32();
    return *this;
}

// If the data runs out, the characters read so far stay in the value and the fail bit is set. If
// the bit was set before the call, the value ends up empty.
IStreamBase& IStreamBase::operator>>( std::string& value )
{
    const uint32_t length = get32();
    value.clear();
    // One byte at a time: a damaged length stops growing the string as soon as the data runs out.
    for ( uint32_t i = 0; i < length && !fail(); ++i ) {
        const uint8_t byte = get8();
        // A failed get8 also returns 0, which must not end up in the text.
        if ( !fail() ) {
            value.push_back( static_cast<char>( byte ) );
        }
    }
    return *this;
}

void OStreamBase::put16( uint16_t value )
{
    if ( isBigEndian() ) {
        putBE16( value );
    } else {
        putLE16( value );
    }
}

void OStreamBase::put32( uint32_t value )
{
    if ( isBigEndian() ) {
        putBE32( value );
    } else {
        putLE32( value );
    }
}

OStreamBase& OStreamBase::operator<<( bool value )
{
    put8( value ? 1 : 0 );
    return *this;
}

OStreamBase& OStreamBase::operator<<( char value )
{
    put8( static_cast<uint8_t>( value ) );
    return *this;
}

OStreamBase& OStreamBase::operator<<( int8_t value )
{
    put8( static_cast<uint8_t>( value ) );
    return *this;
}

OStreamBase& OStreamBase::operator<<( uint8_t value )
{
    put8( value );
    return *this;
}

OStreamBase& OStreamBase::operator<<( int16_t value )
{
    put16( static_cast<uint16_t>( value ) );
    return *this;
}

OStreamBase& OStreamBase::operator<<( uint16_t value )
{
    put16( value );
    return *this;
}

OStreamBase& OStreamBase::operator<<( int32_t value )
{
    put32( static_cast<uint32_t>( value ) );
    return *this;
}

OStreamBase& OStreamBase::operator<<( uint32_t value )
{
    put32( value );
    return *this;
}

// The length follows the stream's byte order and no terminating zero is written: "abc" becomes 03
// 00 00 00 61 62 63 in little-endian order.
OStreamBase& OStreamBase::operator<<( std::string_view value )
{
    put32( static_cast<uint32_t>( value.size() ) );
    putRaw( value.data(), value.size() );
    return *this;
}

// The put position starts at the end, so the whole block counts as unread.
template <typename Byte>
void StreamBufTmpl<Byte>::setBlock( Byte* begin, Byte* end )
{
    _itbeg = begin;
    _itget = begin;
    _itput = end;
    _itend = end;
}

template <typename Byte>
size_t StreamBufTmpl<Byte>::unreadSize() const
{
    if ( !ENGINE_CHECK( _itget <= _itput ) ) {
        return 0;
    }
    return static_cast<size_t>( _itput - _itget );
}

// Stops at the end of the data without setting the fail bit: skipping 10 with 4 unread moves by 4.
template <typename Byte>
void StreamBufTmpl<Byte>::skip( size_t count )
{
    _itget += std::min( count, unreadSize() );
}

template <typename Byte>
uint8_t StreamBufTmpl<Byte>::get8()
{
    // Running out leaves the position in place and gives 0, just like a real zero byte; fail()
    // tells them apart.
    if ( unreadSize() == 0 ) {
        setFail( true );
        return 0;
    }
    return *_itget++;
}

template <typename Byte>
uint16_t StreamBufTmpl<Byte>::getBE16()
{
    // The first byte is read in its own statement because the operands of | have no fixed order of
    // evaluation. The bytes 12 34 give 0x1234; if only 12 is left, the result is 0x1200 with the
    // fail bit set.
    const uint16_t high = get8();
    return static_cast<uint16_t>( ( high << 8 ) | get8() );
}

template <typename Byte>
uint16_t StreamBufTmpl<Byte>::getLE16()
{
    const uint16_t low = get8();
    return static_cast<uint16_t>( low | ( get8() << 8 ) );
}

template <typename Byte>
uint32_t StreamBufTmpl<Byte>::getBE32()
{
    // The first pair becomes the upper half: 12 34 56 78 gives 0x12345678.
    const uint32_t high = getBE16();
    return ( high << 16 ) | getBE16();
}

template <typename Byte>
uint32_t StreamBufTmpl<Byte>::getLE32()
{
    const uint32_t low = getLE16();
    // The cast keeps the shift unsigned; a plain uint16_t would be promoted to a signed int first.
    return low | ( static_cast<uint32_t>( getLE16() ) << 16 );
}

template <typename Byte>
std::vector<uint8_t> StreamBufTmpl<Byte>::getRaw( size_t count )
{
    const size_t available = unreadSize();
    if ( count == 0 ) {
        count = available;
    }

    // With 3 bytes unread and a count of 5, the result is those 3 followed by two zeros.
    std::vector<uint8_t> result( count, 0 );
    const size_t copied = std::min( count, available );
    // A stream without a block has a null read pointer, which must not reach memcpy.
    if ( copied > 0 ) {
        std::memcpy( result.data(), _itget, copied );
        _itget += copied;
    }
    return result;
}

template <typename Byte>
const uint8_t* StreamBufTmpl<Byte>::data() const
{
    return _itget;
}

template <typename Byte>
size_t StreamBufTmpl<Byte>::size() const
{
    return unreadSize();
}

template <typename Byte>
ByteView StreamBufTmpl<Byte>::getRawView( size_t count )
{
    const size_t available = unreadSize();
    if ( count == 0 || count > available ) {
        count = available;
    }

    // The view points into the block, so in a read-write stream it must not be used after a write
    // that reallocates.
    const ByteView view{ _itget, count };
    _itget += count;
    return view;
}

template <typename Byte>
std::string_view StreamBufTmpl<Byte>::getStringView( size_t count )
{
    // The whole count is consumed even when a zero cuts the text short: a field of 8 bytes holding
    // "ab" and zeros gives 2 characters and moves by 8.
    const ByteView view = getRawView( count );
    if ( view.size == 0 ) {
        return {};
    }

    const char* strBeg = reinterpret_cast<const char*>( view.data );
    const char* strEnd = static_cast<const char*>( std::memchr( strBeg, 0, view.size ) );
    // Without a zero the text fills the whole field.
    if ( strEnd == nullptr ) {
        strEnd = strBeg + view.size;
    }
    if ( !ENGINE_CHECK( strBeg <= strEnd ) ) {
        return {};
    }
    return std::string_view( strBeg, static_cast<size_t>( strEnd - strBeg ) );
}

template <typename Byte>
size_t StreamBufTmpl<Byte>::readOffset() const
{
    if ( !ENGINE_CHECK( _itbeg <= _itget ) ) {
        return 0;
    }
    return static_cast<size_t>( _itget - _itbeg );
}

// The template bodies are visible only here and the header declares these two instances extern, so
// a further Byte type needs its own line.
template class StreamBufTmpl<const uint8_t>;
template class StreamBufTmpl<uint8_t>;

ROStreamBuf::ROStreamBuf( const std::vector<uint8_t>& bytes )
{
    if ( !bytes.empty() ) {
        setBlock( bytes.data(), bytes.data() + bytes.size() );
    }
}

ROStreamBuf::ROStreamBuf( std::vector<uint8_t>&& bytes ) : _storage( std::move( bytes ) )
{
    bytes.clear();
    // The pointers are taken after the move, from the member that now owns the bytes.
    if ( !_storage.empty() ) {
        setBlock( _storage.data(), _storage.data() + _storage.size() );
    }
}

// If the file read fails, this stream has no block and the fail bit is set on the file, not here.
// The file's big-endian bit is not carried over either.
ROStreamBuf::ROStreamBuf( StreamFile& file ) : ROStreamBuf( file.getRaw( 0 ) ) {}

RWStreamBuf::RWStreamBuf( size_t count )
{
    reallocate( count );
}

size_t RWStreamBuf::capacity() const
{
    if ( !ENGINE_CHECK( _itbeg <= _itend ) ) {
        return 0;
    }
    return static_cast<size_t>( _itend - _itbeg );
}

size_t RWStreamBuf::freeSpace() const
{
    if ( !ENGINE_CHECK( _itput <= _itend ) ) {
        return 0;
    }
    return static_cast<size_t>( _itend - _itput );
}

// Includes bytes already read: reading frees no room at the front of the block.
size_t RWStreamBuf::writtenSize() const
{
    if ( !ENGINE_CHECK( _itbeg <= _itput ) ) {
        return 0;
    }
    return static_cast<size_t>( _itput - _itbeg );
}

// The count is compared with the free space but becomes the size of the whole new block, so put8
// and putRaw pass the capacity plus the extra room.
void RWStreamBuf::reallocate( size_t count )
{
    if ( _itbeg == nullptr ) {
        const size_t newSize = std::max( count, MINIMUM_BLOCK_SIZE );
        _buffer = std::make_unique<uint8_t[]>( newSize );
        _itbeg = _buffer.get();
        _itget = _itbeg;
        _itput = _itbeg;
        _itend = _itbeg + newSize;
        return;
    }

    if ( freeSpace() >= count ) {
        return;
    }

    // Positions are kept as offsets, since the old block is freed once _buffer is replaced below.
    const size_t written = writtenSize();
    const size_t readOffsetValue = readOffset();
    // The new block never drops written bytes, whatever count a caller passes.
    const size_t newSize = std::max( { count, MINIMUM_BLOCK_SIZE, written } );

    std::unique_ptr<uint8_t[]> block = std::make_unique<uint8_t[]>( newSize );
    if ( written > 0 ) {
        std::memcpy( block.get(), _itbeg, written );
    }

    _buffer = std::move( block );
    _itbeg = _buffer.get();
    _itget = _itbeg + readOffsetValue;
    _itput = _itbeg + written;
    _itend = _itbeg + newSize;
}

void RWStreamBuf::put8( uint8_t value )
{
    // Also true without a block, when both pointers are null: reallocate( 0 ) then makes the first
    // 1024 bytes. A full block grows by half, from 1024 to 1536.
    if ( _itput == _itend ) {
        reallocate( capacity() + capacity() / 2 );
    }

    if ( !ENGINE_CHECK( _itput < _itend ) ) {
        return;
    }
    *_itput++ = value;
}

void RWStreamBuf::putRaw( const void* data, size_t count )
{
    if ( count == 0 ) {
        return;
    }

    if ( freeSpace() < count ) {
        const size_t currentCapacity = capacity();
        // Small writes grow the block by half to keep reallocations rare, larger ones add their
        // full size. With 1000 of 1024 bytes written, 100 more give a block of 1536 and 600 more
        // one of 1624. Either way the bytes fit even if the old block was full.
        if ( count < currentCapacity / 2 ) {
            reallocate( currentCapacity / 2 + currentCapacity );
        } else {
            reallocate( count + currentCapacity );
        }
    }

    if ( !ENGINE_CHECK( freeSpace() >= count ) ) {
        return;
    }
    std::memcpy( _itput, data, count );
    _itput += count;
}

// 0x1234 is stored as 12 34.
void RWStreamBuf::putBE16( uint16_t value )
{
    put8( static_cast<uint8_t>( value >> 8 ) );
    put8( static_cast<uint8_t>( value ) );
}

void RWStreamBuf::putLE16( uint16_t value )
{
    put8( static_cast<uint8_t>( value ) );
    put8( static_cast<uint8_t>( value >> 8 ) );
}

// The second cast drops the upper half, which is already written: 0x12345678 is stored as 12 34 56
// 78.
void RWStreamBuf::putBE32( uint32_t value )
{
    putBE16( static_cast<uint16_t>( value >> 16 ) );
    putBE16( static_cast<uint16_t>( value ) );
}

// 0x12345678 is stored as 78 56 34 12.
void RWStreamBuf::putLE32( uint32_t value )
{
    putLE16( static_cast<uint16_t>( value ) );
    putLE16( static_cast<uint16_t>( value >> 16 ) );
}
