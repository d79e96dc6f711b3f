/*
 * Checks how the list of offered resolutions is built from display modes, how it is cut down to a
 * desktop size, and how a request is matched to an entry. A resolution pairs a game size with the
 * screen size it is shown on; given one size alone, the two are equal. The tests turn plain size
 * pairs into an ordered set, run the function under test and compare the result, largest first,
 * with a written-out list. The same reversed order feeds the nearest match, where position in the
 * list settles a tie.
 */
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/resolutions.h"

namespace
{
using Resolutions = std::vector<ResolutionInfo>;

// Builds the input as a set, so a repeated size counts once and the order of the pairs has no
// effect.
std::set<ResolutionInfo> unscaledModes( const std::vector<std::pair<int32_t, int32_t>>& sizes )
{
    std::set<ResolutionInfo> modes;
    for ( const auto& [width, height] : sizes ) {
        modes.emplace( width, height );
    }
    return modes;
}

// The set sorts upwards by game size and then by screen size, so reading it backwards puts 800 x
// 600 on 1024 x 768 before plain 800 x 600.
Resolutions largestFirst( const std::set<ResolutionInfo>& resolutions )
{
    return { resolutions.rbegin(), resolutions.rend() };
}

std::string describe( const Resolutions& resolutions )
{
    std::string text;
    for ( const ResolutionInfo& info : resolutions ) {
        text += std::to_string( info.gameWidth ) + "x" + std::to_string( info.gameHeight ) + " on " +
                std::to_string( info.screenWidth ) + "x" + std::to_string( info.screenHeight ) + "; ";
    }
    return text;
}

bool contains( const Resolutions& resolutions, const ResolutionInfo& info )
{
    return std::find( resolutions.begin(), resolutions.end(), info ) != resolutions.end();
}

TEST( ResolutionsTest, OfferedListsFromDisplayModes )
{
    struct Case
    {
        const char* rule;
        std::vector<std::pair<int32_t, int32_t>> modes;
        Resolutions offered; // largest first
    };
    // The 600-high variant keeps the shape of the biggest mode and rounds down: 1920 * 600 / 1080
    // = 1066. Whole divisions must leave at least 800 x 600, so 3840 x 2160 gives 1920 x 1080 and
    // 1280 x 720, but not 960 x 540. Standard sizes are added only where they fit inside the
    // smallest mode on both sides, so 1280 x 720 brings in 1280 x 600 but not 1024 x 768.
    const Case cases[] = {
        { "no modes: 800 x 600 alone", {}, { { 800, 600 } } },
        { "no mode of at least 800 x 600", { { 640, 480 }, { 1024, 500 }, { 700, 900 } }, { { 800, 600 } } },
        { "800 x 600 and 1024 x 768",
          { { 800, 600 }, { 1024, 768 } },
          { { 1024, 768 }, { 800, 600, 1024, 768 }, { 800, 600 } } },
        { "800 x 600 alone gets no 600-high variant (width not above 800)", { { 800, 600 } }, { { 800, 600 } } },
        { "1600 x 1200 scales 800 x 600 twice",
          { { 1600, 1200 } },
          { { 1600, 1200 },
            { 1600, 900 },
            { 1440, 900 },
            { 1400, 1050 },
            { 1360, 768 },
            { 1280, 1024 },
            { 1280, 960 },
            { 1280, 768 },
            { 1280, 720 },
            { 1280, 600 },
            { 1152, 864 },
            { 1024, 768 },
            { 800, 600, 1600, 1200 },
            { 800, 600 } } },
        { "smallest mode 1280 x 720 adds the standard sizes below it; 1920 x 1080 gets its 600-high variant",
          { { 1280, 720 }, { 1920, 1080 } },
          { { 1920, 1080 }, { 1280, 720 }, { 1280, 600 }, { 1066, 600, 1920, 1080 }, { 800, 600 } } },
        { "2560 x 1440 scales 1280 x 720",
          { { 1024, 768 }, { 2560, 1440 } },
          { { 2560, 1440 }, { 1280, 720, 2560, 1440 }, { 1066, 600, 2560, 1440 }, { 1024, 768 }, { 800, 600 } } },
        { "3840 x 2160 scales 1920 x 1080 and 1280 x 720",
          { { 1024, 768 }, { 3840, 2160 } },
          { { 3840, 2160 },
            { 1920, 1080, 3840, 2160 },
            { 1280, 720, 3840, 2160 },
            { 1066, 600, 3840, 2160 },
            { 1024, 768 },
            { 800, 600 } } },
        { "a scale must divide both sides: 2001 is odd",
          { { 1024, 768 }, { 2001, 1250 } },
          { { 2001, 1250 }, { 1024, 768 }, { 960, 600, 2001, 1250 }, { 800, 600 } } },
        { "a scale that divides both sides",
          { { 1024, 768 }, { 2000, 1250 } },
          { { 2000, 1250 }, { 1024, 768 }, { 1000, 625, 2000, 1250 }, { 960, 600, 2000, 1250 }, { 800, 600 } } },
        { "portrait biggest mode gets no 600-high variant",
          { { 1024, 768 }, { 1080, 1920 } },
          { { 1080, 1920 }, { 1024, 768 }, { 800, 600 } } },
    };

    for ( const Case& test : cases ) {
        SCOPED_TRACE( test.rule );
        const Resolutions offered = largestFirst( buildOfferedResolutions( unscaledModes( test.modes ) ) );
        EXPECT_EQ( offered, test.offered ) << describe( offered );
        // 800 x 600 has to be present whatever the modes are, even with none, so a caller has an
        // entry to fall back on.
        EXPECT_TRUE( contains( offered, { 800, 600 } ) );
    }
}

TEST( ResolutionsTest, SoftwareCursorLimitsToTheDesktop )
{
    // The biggest mode here is 2560 x 1440, so the set also holds 1280 x 720 and 1066 x 600 scaled
    // to that screen.
    const std::set<ResolutionInfo> offered =
        buildOfferedResolutions( unscaledModes( { { 1024, 768 }, { 1920, 1080 }, { 2560, 1440 } } ) );

    struct Case
    {
        const char* rule;
        int32_t desktopWidth;
        int32_t desktopHeight;
        Resolutions expected;
    };
    // The limit looks at the screen size, not the game size: 1280 x 720 on 2560 x 1440 goes away
    // on a 1920 x 1080 desktop although the game size would fit. A desktop with a zero side or one
    // below 800 x 600 sets no limit, because otherwise the list could end up empty.
    const Case cases[] = {
        { "1920 x 1080 desktop drops larger screens", 1920, 1080, { { 1920, 1080 }, { 1024, 768 }, { 800, 600 } } },
        { "a zero size keeps everything", 0, 1080, largestFirst( offered ) },
        { "a desktop below 800 x 600 keeps everything", 1920, 599, largestFirst( offered ) },
        { "exactly 800 x 600 keeps 800 x 600 alone", 800, 600, { { 800, 600 } } },
    };

    for ( const Case& test : cases ) {
        SCOPED_TRACE( test.rule );
        const Resolutions limited =
            largestFirst( limitToDesktopSize( offered, test.desktopWidth, test.desktopHeight ) );
        EXPECT_EQ( limited, test.expected ) << describe( limited );
    }
}

TEST( ResolutionsTest, NearestResolution )
{
    // Gives three entries: 1024 x 768, 800 x 600 on 1024 x 768, and plain 800 x 600.
    const Resolutions offered =
        largestFirst( buildOfferedResolutions( unscaledModes( { { 800, 600 }, { 1024, 768 } } ) ) );
    const Resolutions onlyDefault = { { 800, 600 } };
    // Both at distance 0.4 from 1000 x 800; listed largest first.
    const Resolutions tied = { { 1200, 800 }, { 800, 800 } };

    struct Case
    {
        const char* rule;
        ResolutionInfo request;
        Resolutions candidates;
        ResolutionInfo expected;
    };
    // The tie is 200 / 1000 for the game width plus 200 / 1000 for the screen width, 0.4 on either
    // side. In the last row the game width is off by 224 / 1024, about 0.22, against 800 x 600,
    // while the height is off by 168 / 600 = 0.28 against 1024 x 768. Sizes below 1 are raised to
    // 1 before measuring, which also keeps such a division away from zero.
    const Case cases[] = {
        { "exact match", { 1024, 768 }, offered, { 1024, 768 } },
        { "scaled request matches the scaled entry", { 800, 600, 1024, 768 }, offered, { 800, 600, 1024, 768 } },
        { "unscaled 800 x 600 prefers the unscaled entry", { 800, 600 }, offered, { 800, 600 } },
        { "screen below the game counts as the game size", { 1024, 768, 10, 10 }, offered, { 1024, 768 } },
        { "0 x 0 on 0 x 0 is measured as 1 x 1 and gets 800 x 600", { 0, 0, 0, 0 }, offered, { 800, 600 } },
        { "negative sizes are measured as 1 x 1", { -5, -5, -5, -5 }, offered, { 800, 600 } },
        { "only 800 x 600 offered", { 1920, 1080 }, onlyDefault, { 800, 600 } },
        { "a tie goes to the earlier (larger) entry", { 1000, 800 }, tied, { 1200, 800 } },
        { "empty list gives the request", { 1234, 567, 2000, 1000 }, {}, { 1234, 567, 2000, 1000 } },
        { "screen size decides between equal game sizes", { 810, 600, 1030, 770 }, offered, { 800, 600, 1024, 768 } },
        { "game size first: 1024 x 600 is nearer 800 x 600 than 1024 x 768", { 1024, 600 }, offered, { 800, 600 } },
    };

    for ( const Case& test : cases ) {
        SCOPED_TRACE( test.rule );
        EXPECT_EQ( getNearestResolution( test.request, test.candidates ), test.expected );
    }
}
} // namespace
