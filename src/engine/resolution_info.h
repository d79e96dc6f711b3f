/*
 * A plain value that pairs the size the game draws at with the size it is shown at, ordered so
 * that it can be kept in a std::set.
 */
#pragma once

#include <cstdint>
#include <tuple>

// One pair of in-game (frame-buffer) size and on-screen (window or screen mode) size.
struct ResolutionInfo
{
    ResolutionInfo() = default;
    // Unscaled: the screen size equals the game size.
    constexpr ResolutionInfo( int32_t gameWidth_, int32_t gameHeight_ )
        : gameWidth( gameWidth_ ), gameHeight( gameHeight_ ), screenWidth( gameWidth_ ), screenHeight( gameHeight_ )
    {}
    constexpr ResolutionInfo( int32_t gameWidth_, int32_t gameHeight_, int32_t screenWidth_, int32_t screenHeight_ )
        : gameWidth( gameWidth_ ), gameHeight( gameHeight_ ), screenWidth( screenWidth_ ), screenHeight( screenHeight_ )
    {}

    bool operator==( const ResolutionInfo& other ) const
    {
        return gameWidth == other.gameWidth && gameHeight == other.gameHeight && screenWidth == other.screenWidth &&
               screenHeight == other.screenHeight;
    }
    bool operator!=( const ResolutionInfo& other ) const { return !( *this == other ); }

    // Lexicographic by game width, game height, screen width, screen height.
    bool operator<( const ResolutionInfo& other ) const
    {
        // This compares the same four fields as operator==, so a set drops only exact duplicates:
        // 1280 x 720 unscaled and 1280 x 720 shown on 2560 x 1440 both stay.
        return std::tie( gameWidth, gameHeight, screenWidth, screenHeight ) <
               std::tie( other.gameWidth, other.gameHeight, other.screenWidth, other.screenHeight );
    }

    int32_t gameWidth{ 0 };
    int32_t gameHeight{ 0 };
    int32_t screenWidth{ 0 };
    int32_t screenHeight{ 0 };
};
