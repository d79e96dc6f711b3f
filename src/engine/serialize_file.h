#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/handles.h"
#include "engine/serialize.h"

// A stream over a buffered file. Positions are 32-bit signed: files of 2 GiB or more are not supported.
class StreamFile : public IStreamBase, public OStreamBase
{
public:
    StreamFile() = default;

    // Opens the new file first, then closes the old one. Clears the fail bit on success and sets it on failure.
    [[nodiscard]] bool open( const std::string& path, const std::string& mode );
    void close();

    // 0 (with the fail bit set) when the position cannot be read.
    int32_t tell();
    void seek( int32_t position );
    int32_t totalSize();
    int32_t remainingSize();

    void skip( size_t count ) override;
    uint16_t getBE16() override;
    uint16_t getLE16() override;
    uint32_t getBE32() override;
    uint32_t getLE32() override;
    // All or nothing: unless every requested byte arrives, the fail bit is set and the result is empty.
    std::vector<uint8_t> getRaw( size_t count ) override;
    uint8_t get8() override;

    void putBE16( uint16_t value ) override;
    void putLE16( uint16_t value ) override;
    void putBE32( uint32_t value ) override;
    void putLE32( uint32_t value ) override;
    void putRaw( const void* data, size_t count ) override;
    void put8( uint8_t value ) override;

private:
    FilePtr _file;

    bool readExactly( void* buffer, size_t count );
    void writeExactly( const void* data, size_t count );
    // The bytes from the position to the end, without touching the fail bit.
    std::optional<int32_t> measureRemaining();
};
