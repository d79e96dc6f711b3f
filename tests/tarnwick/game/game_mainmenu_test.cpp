// The main menu on the kit's sample data, headless: SDL's dummy video driver makes no window, so a recording render
// engine keeps what the menu renders, and events pushed into SDL's queue drive its loop pass by pass.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/image.h"
#include "engine/logging.h"
#include "engine/screen.h"
#include "support/menu_expectations.h"
#include "support/recording_render_engine.h"
#include "support/sample_data.h"
#include "support/temp_directory.h"
#include "tarnwick/game/game_assets.h"
#include "tarnwick/game/game_mainmenu.h"
#include "tarnwick/gui/ui_button.h"

namespace
{
// Painted outside every button's reach once the menu is set up: the loop must never paint there.
constexpr uint32_t MARKER = 0xFF00FFFEu;

SampleDataEnvironment* const environment =
    static_cast<SampleDataEnvironment*>( testing::AddGlobalTestEnvironment( new SampleDataEnvironment ) );

void pushMotion( const Point& position )
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = position.x;
    event.motion.y = position.y;
    ASSERT_EQ( SDL_PushEvent( &event ), 1 ) << SDL_GetError();
}

void pushLeftButton( const bool isPressed, const Point& position )
{
    SDL_Event event{};
    event.type = isPressed ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = isPressed ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = position.x;
    event.button.y = position.y;
    ASSERT_EQ( SDL_PushEvent( &event ), 1 ) << SDL_GetError();
}

// A key that means nothing to the engine: it only ends the pass, so the menu sees the motion before it.
void pushEndOfPass()
{
    SDL_Event event{};
    event.type = SDL_KEYUP;
    event.key.keysym.sym = SDLK_UNKNOWN;
    ASSERT_EQ( SDL_PushEvent( &event ), 1 ) << SDL_GetError();
}

void pushQuit()
{
    SDL_Event event{};
    event.type = SDL_QUIT;
    ASSERT_EQ( SDL_PushEvent( &event ), 1 ) << SDL_GetError();
}

// Where the menu of that size can be sure no button is: the bottom-left corner.
Point awayFromButtons( int32_t sizeIndex )
{
    const Point point{ 5, datakit::MENU_RESOLUTIONS[sizeIndex].height - 5 };
    for ( int32_t button = 0; button < datakit::MENU_BUTTON_COUNT; ++button ) {
        EXPECT_FALSE( buttonReach( sizeIndex, button ).contains( point ) );
    }
    return point;
}

class MainMenuTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SDL_FlushEvents( SDL_FIRSTEVENT, SDL_LASTEVENT );
        auto engine = std::make_unique<RecordingRenderEngine>();
        _engine = engine.get();
        display().setEngine( std::move( engine ) );
        display().setPreRenderHook( {} );
        display().setPostRenderHook( {} );
        display().cursor().show( false );
    }

    void TearDown() override { display().setPostRenderHook( {} ); }

    static Display& display() { return Display::instance(); }

    // A fresh frame buffer of the menu size, without a window.
    void useMenuSize( int32_t sizeIndex )
    {
        const datakit::MenuResolution& size = datakit::MENU_RESOLUTIONS[sizeIndex];
        display().setResolution( { 640, 480 } );
        display().setResolution( { size.width, size.height } );
        _engine->forget();
    }

    // Right after the set-up's render, everything outside the buttons' reach becomes MARKER.
    void markOutsideButtonsAfterSetUp( int32_t sizeIndex )
    {
        auto isMarked = std::make_shared<bool>( false );
        display().setPostRenderHook( [sizeIndex, isMarked]() {
            if ( *isMarked ) {
                return;
            }
            *isMarked = true;
            Display& frame = Display::instance();
            const Image kept( frame );
            frame.fill( MARKER );
            for ( int32_t button = 0; button < datakit::MENU_BUTTON_COUNT; ++button ) {
                const Rect reach = buttonReach( sizeIndex, button );
                copy( kept, reach.x, reach.y, frame, reach.x, reach.y, reach.width, reach.height );
            }
        } );
    }

    // The looks inside the buttons' reach and MARKER everywhere else.
    static Image expectedMarkedFrame( int32_t sizeIndex, const MenuLooks& looks )
    {
        const Image full = expectedMenuFrame( sizeIndex, looks );
        Image frame( full.width(), full.height() );
        frame.fill( MARKER );
        for ( int32_t button = 0; button < datakit::MENU_BUTTON_COUNT; ++button ) {
            const Rect reach = buttonReach( sizeIndex, button );
            copy( full, reach.x, reach.y, frame, reach.x, reach.y, reach.width, reach.height );
        }
        return frame;
    }

    RecordingRenderEngine* _engine{ nullptr };
};

// Compares whole frames and names the first pixel that differs.
testing::AssertionResult sameFrame( const Image& actual, const Image& expected )
{
    if ( actual.width() != expected.width() || actual.height() != expected.height() ) {
        return testing::AssertionFailure() << "size " << actual.width() << "x" << actual.height() << " instead of "
                                           << expected.width() << "x" << expected.height();
    }
    for ( int32_t y = 0; y < actual.height(); ++y ) {
        for ( int32_t x = 0; x < actual.width(); ++x ) {
            if ( pixelAt( actual, x, y ) != pixelAt( expected, x, y ) ) {
                return testing::AssertionFailure()
                       << "pixel " << x << ", " << y << " is " << std::hex << pixelAt( actual, x, y ) << " instead of "
                       << pixelAt( expected, x, y );
            }
        }
    }
    return testing::AssertionSuccess();
}

bool contains( const Rect& outer, const Rect& inner )
{
    return getBoundingRect( outer, inner ) == outer;
}
} // namespace

TEST_F( MainMenuTest, ButtonsReachesDoNotOverlap )
{
    // The expected pictures compose each button on its own; that needs buttons apart from each other.
    for ( int32_t sizeIndex = 0; sizeIndex < datakit::MENU_RESOLUTION_COUNT; ++sizeIndex ) {
        for ( int32_t first = 0; first < datakit::MENU_BUTTON_COUNT; ++first ) {
            for ( int32_t second = first + 1; second < datakit::MENU_BUTTON_COUNT; ++second ) {
                Rect overlap = buttonReach( sizeIndex, first );
                const Rect other = buttonReach( sizeIndex, second );
                const bool isApart = overlap.x + overlap.width <= other.x || other.x + other.width <= overlap.x ||
                                     overlap.y + overlap.height <= other.y || other.y + other.height <= overlap.y;
                EXPECT_TRUE( isApart ) << sizeIndex << ": " << first << " and " << second;
            }
        }
    }
}

TEST_F( MainMenuTest, FirstFrameShowsEveryButtonsNormalLookAndCaptionOverTheBackground )
{
    for ( int32_t sizeIndex = 0; sizeIndex < datakit::MENU_RESOLUTION_COUNT; ++sizeIndex ) {
        const datakit::MenuResolution& size = datakit::MENU_RESOLUTIONS[sizeIndex];
        SCOPED_TRACE( std::to_string( size.width ) + "x" + std::to_string( size.height ) );
        useMenuSize( sizeIndex );

        pushQuit();
        Game::MainMenu();

        const Image expected = expectedMenuFrame( sizeIndex, allNormal() );
        // The looks differ from the bare background, or this would prove nothing.
        EXPECT_FALSE( sameFrame( expected, tarnwick::getSprite( menuBackgroundId( sizeIndex ), 0 ) ) );
        EXPECT_FALSE( sameFrame( expected, expectedLooksFrame( sizeIndex, allNormal() ) ) );
        EXPECT_TRUE( sameFrame( display(), expected ) );

        const std::vector<Rect> wholeFrame{ { 0, 0, size.width, size.height } };
        EXPECT_EQ( _engine->rendered, wholeFrame );
        ASSERT_EQ( _engine->frames.size(), 1U );
        EXPECT_TRUE( sameFrame( _engine->frames[0], expected ) );
    }
}

TEST_F( MainMenuTest, OtherFrameBufferSizeFailsTheConsistencyCheckAndDrawsNoPicture )
{
    display().setResolution( { 1280, 720 } );
    _engine->forget();
    const std::string logBefore = environment->logText();

    pushQuit();
    Game::MainMenu();

    const std::string logLines = environment->logText().substr( logBefore.size() );
    size_t failedChecks = 0;
    for ( size_t found = logLines.find( "pictures != nullptr" ); found != std::string::npos;
          found = logLines.find( "pictures != nullptr", found + 1 ) ) {
        ++failedChecks;
    }
    EXPECT_EQ( failedChecks, 2U ) << logLines;

    // No background, and the buttons of asset 0 have no images; their caption areas are empty, so each caption
    // is drawn on one line at the top-left corner, in the order of the buttons.
    Image black( 1280, 720 );
    black.reset();
    for ( const char* caption : { "New Game", "Load Game", "Options", "Multiplayer", "Quit" } ) {
        drawExpectedCaption( black, {}, caption );
    }
    EXPECT_TRUE( sameFrame( display(), black ) );
    ASSERT_EQ( _engine->rendered.size(), 1U );
}

TEST_F( MainMenuTest, HoverRedrawsOnlyTheButtonAndRestoresTheBackgroundUnderIt )
{
    constexpr int32_t sizeIndex = 0;
    constexpr int32_t button = 2; // "New Game"
    useMenuSize( sizeIndex );
    markOutsideButtonsAfterSetUp( sizeIndex );

    const Rect normal = menuLayerArea( sizeIndex, lookLayer( button, ButtonLook::NORMAL ) );
    const Rect highlighted = menuLayerArea( sizeIndex, lookLayer( button, ButtonLook::HIGHLIGHTED ) );
    ASSERT_NE( normal, highlighted );

    pushMotion( buttonCentre( sizeIndex, button ) );
    pushEndOfPass();
    // Moving within the button changes nothing.
    pushMotion( { buttonCentre( sizeIndex, button ).x + 3, buttonCentre( sizeIndex, button ).y } );
    pushEndOfPass();
    pushMotion( awayFromButtons( sizeIndex ) );
    pushEndOfPass();
    pushQuit();
    Game::MainMenu();

    // Each render also covers the area of the one before (the whole frame, for the first change).
    ASSERT_EQ( _engine->rendered.size(), 3U );
    const Rect changed = getBoundingRect( normal, highlighted );
    EXPECT_TRUE( contains( changed, _engine->rendered[2] ) );
    EXPECT_TRUE( contains( changed, display().previousRenderArea() ) );

    EXPECT_TRUE( sameFrame( _engine->frames[1],
                            expectedMarkedFrame( sizeIndex, withLook( button, ButtonLook::HIGHLIGHTED ) ) ) );
    // The glow around the normal look is background again.
    EXPECT_TRUE( sameFrame( _engine->frames[2], expectedMarkedFrame( sizeIndex, allNormal() ) ) );
    EXPECT_TRUE( sameFrame( display(), expectedMarkedFrame( sizeIndex, allNormal() ) ) );
}

TEST_F( MainMenuTest, PressDragOffDragBackAndRelease )
{
    constexpr int32_t sizeIndex = 1;
    constexpr int32_t button = 4; // "Quit"
    useMenuSize( sizeIndex );
    markOutsideButtonsAfterSetUp( sizeIndex );
    const Point centre = buttonCentre( sizeIndex, button );

    pushMotion( centre );
    pushEndOfPass();
    pushLeftButton( true, centre );
    pushMotion( awayFromButtons( sizeIndex ) );
    pushEndOfPass();
    pushMotion( centre );
    pushEndOfPass();
    pushLeftButton( false, centre );
    pushQuit();
    Game::MainMenu();

    // One render per change of look, each inside the button's reach (with the area of the render before it, the
    // whole frame for the first change).
    const std::vector<ButtonLook> looks{ ButtonLook::HIGHLIGHTED, ButtonLook::PRESSED, ButtonLook::NORMAL,
                                         ButtonLook::PRESSED, ButtonLook::HIGHLIGHTED };
    ASSERT_EQ( _engine->rendered.size(), looks.size() + 1 );
    EXPECT_TRUE( contains( buttonReach( sizeIndex, button ), display().previousRenderArea() ) );
    for ( size_t i = 0; i < looks.size(); ++i ) {
        SCOPED_TRACE( "change " + std::to_string( i ) );
        if ( i > 0 ) {
            EXPECT_TRUE( contains( buttonReach( sizeIndex, button ), _engine->rendered[i + 1] ) );
        }
        EXPECT_TRUE(
            sameFrame( _engine->frames[i + 1], expectedMarkedFrame( sizeIndex, withLook( button, looks[i] ) ) ) );
    }
}

TEST_F( MainMenuTest, PressOutsideAndReleaseOverAButtonOnlyHighlightsIt )
{
    constexpr int32_t sizeIndex = 2;
    constexpr int32_t button = 0; // "Load Game"
    useMenuSize( sizeIndex );
    markOutsideButtonsAfterSetUp( sizeIndex );
    const Point away = awayFromButtons( sizeIndex );
    const Point centre = buttonCentre( sizeIndex, button );

    pushMotion( away );
    pushEndOfPass();
    pushLeftButton( true, away );
    pushMotion( centre );
    pushEndOfPass();
    pushLeftButton( false, centre );
    pushEndOfPass();
    pushQuit();
    Game::MainMenu();

    ASSERT_EQ( _engine->rendered.size(), 2U );
    const Image highlighted = expectedMarkedFrame( sizeIndex, withLook( button, ButtonLook::HIGHLIGHTED ) );
    EXPECT_TRUE( sameFrame( _engine->frames[1], highlighted ) );
    EXPECT_TRUE( sameFrame( display(), highlighted ) );
}

TEST_F( MainMenuTest, CatalogueButtonTakesItsAreasFromItsLayers )
{
    constexpr int32_t sizeIndex = 0;
    constexpr int32_t button = 1; // "Multiplayer"
    const int32_t normal = lookLayer( button, ButtonLook::NORMAL );
    const int32_t highlighted = lookLayer( button, ButtonLook::HIGHLIGHTED );
    tarnwick::Button menuButton( menuLayersId( sizeIndex ), normal, lookLayer( button, ButtonLook::PRESSED ) );
    EXPECT_EQ( menuButton.area(), menuLayerArea( sizeIndex, normal ) );

    EXPECT_FALSE( menuButton.setReleasedIndex( normal ) );
    EXPECT_EQ( menuButton.releasedIndex(), normal );
    EXPECT_EQ( menuButton.area(), menuLayerArea( sizeIndex, normal ) );

    EXPECT_TRUE( menuButton.setReleasedIndex( highlighted ) );
    EXPECT_EQ( menuButton.area(), menuLayerArea( sizeIndex, highlighted ) );
    EXPECT_TRUE( menuButton.press() );
    EXPECT_EQ( menuButton.area(), menuLayerArea( sizeIndex, lookLayer( button, ButtonLook::PRESSED ) ) );
}
