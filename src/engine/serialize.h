#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Typed reading and writing of binary data over memory blocks and files.
//
// No stream operation throws on bad data. A read that runs past the data, or a failed file call, sets a sticky
// fail bit; callers read a whole record and then test fail() once. Typed values (get16, get32, put16, put32 and the
// operators) are little-endian unless the big-endian bit is set; the explicit BE/LE operations ignore the bit.

class StreamBase
{
public:
    StreamBase() = default;
    StreamBase( const StreamBase& ) = delete;
    StreamBase& operator=( const StreamBase& ) = delete;
    virtual ~StreamBase() = default;

    bool fail() const { return ( _flags & FLAG_FAIL ) != 0; }
    void setFail( bool failed );

    bool isBigEndian() const { return ( _flags & FLAG_BIG_ENDIAN ) != 0; }
    void setBigEndian( bool bigEndian );

protected:
    static constexpr uint32_t FLAG_FAIL = 0x1;
    static constexpr uint32_t FLAG_BIG_ENDIAN = 0x2;

    uint32_t _flags{ 0 };
};

class IStreamBase : virtual public StreamBase
{
public:
    // Moves the read position forward.
    virtual void skip( size_t count ) = 0;

    virtual uint16_t getBE16() = 0;
    virtual uint16_t getLE16() = 0;
    virtual uint32_t getBE32() = 0;
    virtual uint32_t getLE32() = 0;

    // A count of 0 means all remaining bytes. Memory streams pad a short block with zeros; files give all or nothing.
    virtual std::vector<uint8_t> getRaw( size_t count ) = 0;

    virtual uint8_t get8() = 0;

    uint16_t get16();
    uint32_t get32();

    // Reads count bytes and returns those before the first zero byte; the whole count is consumed either way.
    std::string toString( size_t count );

    IStreamBase& operator>>( bool& value );
    IStreamBase& operator>>( char& value );
    IStreamBase& operator>>( int8_t& value );
    IStreamBase& operator>>( uint8_t& value );
    IStreamBase& operator>>( int16_t& value );
    IStreamBase& operator>>( uint16_t& value );
    IStreamBase& operator>>( int32_t& value );
    IStreamBase& operator>>( uint32_t& value );
    // A 32-bit length, then that many bytes.
    IStreamBase& operator>>( std::string& value );
};

class OStreamBase : virtual public StreamBase
{
public:
    virtual void putBE16( uint16_t value ) = 0;
    virtual void putLE16( uint16_t value ) = 0;
    virtual void putBE32( uint32_t value ) = 0;
    virtual void putLE32( uint32_t value ) = 0;
    virtual void putRaw( const void* data, size_t count ) = 0;
    virtual void put8( uint8_t value ) = 0;

    void put16( uint16_t value );
    void put32( uint32_t value );

    OStreamBase& operator<<( bool value );
    OStreamBase& operator<<( char value );
    OStreamBase& operator<<( int8_t value );
    OStreamBase& operator<<( uint8_t value );
    OStreamBase& operator<<( int16_t value );
    OStreamBase& operator<<( uint16_t value );
    OStreamBase& operator<<( int32_t value );
    OStreamBase& operator<<( uint32_t value );
    // A 32-bit length, then the bytes.
    OStreamBase& operator<<( std::string_view value );
};

// A memory stream that can expose its unread bytes.
class IStreamBuf : public IStreamBase
{
public:
    // The next unread byte; null for a stream without a block.
    virtual const uint8_t* data() const = 0;
    // The number of unread bytes.
    virtual size_t size() const = 0;
};

// Bytes taken from a memory stream without copying; valid while the stream's block lives.
struct ByteView
{
    const uint8_t* data{ nullptr };
    size_t size{ 0 };
};

// The reading side shared by the read-only and the read-write memory streams.
// Invariant: _itbeg <= _itget <= _itput <= _itend; all four are null when there is no block.
template <typename Byte>
class StreamBufTmpl : public IStreamBuf
{
public:
    void skip( size_t count ) override;
    uint16_t getBE16() override;
    uint16_t getLE16() override;
    uint32_t getBE32() override;
    uint32_t getLE32() override;
    std::vector<uint8_t> getRaw( size_t count ) override;
    uint8_t get8() override;

    const uint8_t* data() const override;
    size_t size() const override;

    // Takes count bytes (all remaining when count is 0 or larger than what remains) and returns a view of them.
    // Never sets the fail bit.
    ByteView getRawView( size_t count );

    // Takes bytes as getRawView does and returns them up to the first zero byte.
    std::string_view getStringView( size_t count );

    size_t readOffset() const;

protected:
    Byte* _itbeg{ nullptr };
    Byte* _itget{ nullptr };
    Byte* _itput{ nullptr };
    Byte* _itend{ nullptr };

    void setBlock( Byte* begin, Byte* end );
    size_t unreadSize() const;
};

extern template class StreamBufTmpl<const uint8_t>;
extern template class StreamBufTmpl<uint8_t>;

class StreamFile;

// Reads a byte block that it owns or that the caller keeps alive.
class ROStreamBuf : public StreamBufTmpl<const uint8_t>
{
public:
    // Reads the caller's bytes without copying them; the vector must outlive the stream and stay unchanged.
    explicit ROStreamBuf( const std::vector<uint8_t>& bytes );
    // Takes the bytes over; the vector passed in is left empty.
    explicit ROStreamBuf( std::vector<uint8_t>&& bytes );
    // Takes over everything from the file's position to its end.
    explicit ROStreamBuf( StreamFile& file );

private:
    std::vector<uint8_t> _storage;
};

// A growable block that is written at its end and read from its start.
class RWStreamBuf : public StreamBufTmpl<uint8_t>, public OStreamBase
{
public:
    RWStreamBuf() = default;
    // An empty stream with a block of at least the count (never less than 1024 bytes).
    explicit RWStreamBuf( size_t count );

    void putBE16( uint16_t value ) override;
    void putLE16( uint16_t value ) override;
    void putBE32( uint32_t value ) override;
    void putLE32( uint32_t value ) override;
    void putRaw( const void* data, size_t count ) override;
    void put8( uint8_t value ) override;

    size_t capacity() const;
    size_t freeSpace() const;
    size_t writtenSize() const;

    // Makes room: a new block of max(count, 1024) bytes keeping the written bytes and the read position,
    // unless the free space is already at least the count.
    void reallocate( size_t count );

private:
    std::unique_ptr<uint8_t[]> _buffer;
};
