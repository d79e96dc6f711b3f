// Test label: threads
// The main menu on the kit's sample data, headless: SDL's dummy video driver makes no window, so a recording render
// engine keeps what the menu renders, events pushed into SDL's queue drive its loop pass by pass, and SDL's disk
// audio driver writes what it sounds.
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/audio.h"
#include "engine/image.h"
#include "engine/localevent.h"
#include "engine/logging.h"
#include "engine/screen.h"
#include "support/audio_capture.h"
#include "support/frame_comparison.h"
#include "support/menu_expectations.h"
#include "support/menu_scenarios.h"
#include "support/recording_render_engine.h"
#include "support/sample_data.h"
#include "support/sdl_events.h"
#include "support/temp_directory.h"
#include "tarnwick/audio/audio_manager.h"
#include "tarnwick/game/game_assets.h"
#include "tarnwick/game/game_mainmenu.h"
#include "tarnwick/game/game_mainmenu_ui.h"
#include "tarnwick/game/settings.h"
#include "tarnwick/gui/ui_button.h"

namespace
{
// Painted outside every button's reach once the menu is set up: the loop must never paint there.
constexpr uint32_t MARKER = 0xFF00FFFEu;

using namespace std::chrono_literals;

constexpr auto SOUND_LIMIT = 60s;

SampleDataEnvironment* const environment =
    static_cast<SampleDataEnvironment*>( testing::AddGlobalTestEnvironment( new SampleDataEnvironment ) );

// The menu's sound goes to a file through SDL's disk driver, without music, so that each click stands alone in it.
class DiskAudioEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        setenv( "SDL_AUDIODRIVER", "disk", 1 );
        setenv( "SDL_DISKAUDIOFILE", capture.path().c_str(), 1 );
        tarnwick::Settings::instance().setMusicVolume( 0 );
        ASSERT_EQ( SDL_InitSubSystem( SDL_INIT_AUDIO ), 0 ) << SDL_GetError();
        Audio::Init();
        ASSERT_TRUE( Audio::isInitialized() ) << environment->logText();
        _initializer = std::make_unique<AudioManager::AudioInitializer>();
    }

    void TearDown() override
    {
        _initializer.reset();
        Audio::Quit();
    }

private:
    TempDirectory _directory;

public:
    const AudioCapture capture{ _directory.file( "sound.raw" ) };

private:
    std::unique_ptr<AudioManager::AudioInitializer> _initializer;
};

DiskAudioEnvironment* const audio =
    static_cast<DiskAudioEnvironment*>( testing::AddGlobalTestEnvironment( new DiskAudioEnvironment ) );

void pushLeftButton( const bool isPressed, const Point& position )
{
    SDL_Event event;
    SDL_zero( event );
    event.type = isPressed ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = isPressed ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = position.x;
    event.button.y = position.y;
    pushEvent( event );
}

// A key that means nothing to the engine: it only ends the pass, so the menu sees the motion before it.
void pushEndOfPass()
{
    SDL_Event event;
    SDL_zero( event );
    event.type = SDL_KEYUP;
    event.key.keysym.sym = SDLK_UNKNOWN;
    pushEvent( event );
}

// A key press that reaches the event engine's key callback in a pass of its own, after the passes of everything
// queued before it.
void pushCheckpoint()
{
    SDL_Event event;
    SDL_zero( event );
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = SDLK_F12;
    pushEvent( event );
}

void pushQuit()
{
    pushEventOfType( SDL_QUIT );
}

// The clicks in the sound written so far, once everything sounded until now is written.
size_t clicksHeard()
{
    const std::optional<std::vector<Burst>> bursts =
        clickBurstsAfter( audio->capture, audio->capture.frames(), SOUND_LIMIT );
    EXPECT_TRUE( bursts ) << "the sound stopped";
    return bursts ? bursts->size() : 0;
}

class MainMenuTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SDL_FlushEvents( SDL_FIRSTEVENT, SDL_LASTEVENT );
        EventProcessing::EventEngine::instance().setKeyCallback( {} );
        _engine = installQuietRecordingEngine();
        releaseMouseInTheCorner();
    }

    // Every test starts with no button held and the pointer in the top-left corner, where no button is, whatever
    // the test before it left.
    static void releaseMouseInTheCorner()
    {
        pushLeftButton( false, { 0, 0 } );
        pushMouseMotion( { 0, 0 } );
        pushEndOfPass();
        // The release ends one pass, the motion and the key the next.
        EventProcessing::EventEngine& eventEngine = EventProcessing::EventEngine::instance();
        ASSERT_TRUE( eventEngine.handleEvents() );
        ASSERT_TRUE( eventEngine.handleEvents() );
        SDL_FlushEvents( SDL_FIRSTEVENT, SDL_LASTEVENT );
        ASSERT_FALSE( eventEngine.mousePressLeft( { 0, 0, 1, 1 } ) );
    }

    void TearDown() override
    {
        display().setPostRenderHook( {} );
        EventProcessing::EventEngine::instance().setKeyCallback( {} );
    }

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

bool contains( const Rect& outer, const Rect& inner )
{
    return getBoundingRect( outer, inner ) == outer;
}
} // namespace

TEST( MainMenuPictures, ReadAheadListHoldsTheBackgroundTheLayersAndTheCaptionFont )
{
    using tarnwick::ImageId;
    struct Case
    {
        int32_t width;
        int32_t height;
        std::vector<ImageId> pictures;
    };
    const Case cases[] = {
        { 800,
          600,
          { ImageId::MAIN_MENU_BACKGROUND_0800, ImageId::MAIN_MENU_LAYERS_0800, ImageId::FONT_PROSE_ANTIQUE_26 } },
        { 1024,
          768,
          { ImageId::MAIN_MENU_BACKGROUND_1024, ImageId::MAIN_MENU_LAYERS_1024, ImageId::FONT_PROSE_ANTIQUE_26 } },
        { 1280,
          1024,
          { ImageId::MAIN_MENU_BACKGROUND_1280, ImageId::MAIN_MENU_LAYERS_1280, ImageId::FONT_PROSE_ANTIQUE_26 } },
        { 1280, 720, {} },
        { 0, 0, {} },
    };
    for ( const Case& testCase : cases ) {
        SCOPED_TRACE( std::to_string( testCase.width ) + "x" + std::to_string( testCase.height ) );
        EXPECT_EQ( Game::getMainMenuPictures( testCase.width, testCase.height ), testCase.pictures );
    }
    // The captions are drawn in the font read ahead.
    EXPECT_EQ( tarnwick::getFontImageId( tarnwick::MENU_CAPTION_FONT ), ImageId::FONT_PROSE_ANTIQUE_26 );
}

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

class MenuScenarioTest : public MainMenuTest, public testing::WithParamInterface<MenuScenario>
{
protected:
    static Rect lookArea( const MenuScenario& scenario, ButtonLook look )
    {
        return menuLayerArea( scenario.sizeIndex, lookLayer( scenario.button, look ) );
    }
};

// The steps of the scenario run in the menu's own loop. A key press queued after each step's events is a
// checkpoint: the event engine hands it to the key callback in the pass after the step's passes, where the test
// checks what the menu has drawn, rendered and sounded so far and queues the next step.
TEST_P( MenuScenarioTest, LooksRendersAndClicksFollowEachStep )
{
    const MenuScenario& scenario = GetParam();
    const int32_t sizeIndex = scenario.sizeIndex;
    useMenuSize( sizeIndex );
    markOutsideButtonsAfterSetUp( sizeIndex );
    // The highlight must move the button's edge, or a redraw of the area would pass unseen.
    ASSERT_NE( lookArea( scenario, ButtonLook::NORMAL ), lookArea( scenario, ButtonLook::HIGHLIGHTED ) );

    // Clicks of the tests before this one are in the sound already.
    const size_t clicksBefore = clicksHeard();
    size_t clicks = 0;
    // The button's look after each change, from the first frame on.
    std::vector<ButtonLook> shown{ ButtonLook::NORMAL };
    Point pointer = awayFromButtons( sizeIndex );
    size_t checkpoint = 0;

    const auto queueStep = [&]( const MenuStep& step ) {
        switch ( step.action ) {
        case MenuAction::PRESS_LEFT:
            pushLeftButton( true, pointer );
            break;
        case MenuAction::RELEASE_LEFT:
            pushLeftButton( false, pointer );
            break;
        default:
            pointer = actionPoint( scenario, step.action, pointer );
            pushMouseMotion( pointer );
            break;
        }
        pushEndOfPass();
        pushCheckpoint();
    };

    const auto checkStep = [&]( const MenuStep& step ) {
        SCOPED_TRACE( "step " + std::to_string( checkpoint ) + ": " + describeStep( step ) );
        const MenuLooks looks = stepLooks( scenario, step );
        if ( step.look != shown.back() ) {
            shown.push_back( step.look );
            EXPECT_TRUE( sameFrame( _engine->frames.back(), expectedMarkedFrame( sizeIndex, looks ) ) );
            // Only the button's area is rendered again: with the area of the render before it (the whole frame
            // for the first change), inside the looks it went through.
            const size_t count = shown.size();
            if ( count >= 3 ) {
                const Rect looksArea = getBoundingRect(
                    lookArea( scenario, shown[count - 3] ),
                    getBoundingRect( lookArea( scenario, shown[count - 2] ), lookArea( scenario, shown[count - 1] ) ) );
                EXPECT_TRUE( contains( looksArea, _engine->rendered.back() ) );
            }
            EXPECT_TRUE( contains( buttonReach( sizeIndex, scenario.button ), display().previousRenderArea() ) );
        }
        clicks += step.isClick ? 1 : 0;

        // One render per change of look, none for a step that changes nothing.
        EXPECT_EQ( _engine->rendered.size(), shown.size() );
        EXPECT_TRUE( sameFrame( display(), expectedMarkedFrame( sizeIndex, looks ) ) ) << describeLooks( looks );
        EXPECT_EQ( clicksHeard(), clicksBefore + clicks );
    };

    EventProcessing::EventEngine::instance().setKeyCallback( [&]( EventProcessing::Key, int32_t ) {
        if ( checkpoint == 0 ) {
            EXPECT_EQ( _engine->rendered.size(), 1U );
            EXPECT_TRUE( sameFrame( display(), expectedMarkedFrame( sizeIndex, allNormal() ) ) );
        } else {
            checkStep( scenario.steps[checkpoint - 1] );
        }
        if ( checkpoint < scenario.steps.size() ) {
            queueStep( scenario.steps[checkpoint] );
        } else {
            pushQuit();
        }
        ++checkpoint;
    } );

    pushMouseMotion( pointer );
    pushEndOfPass();
    pushCheckpoint();
    Game::MainMenu();

    EXPECT_EQ( checkpoint, scenario.steps.size() + 1 ) << "the menu ended before every step was checked";
}

INSTANTIATE_TEST_SUITE_P( Scenarios, MenuScenarioTest, testing::ValuesIn( menuScenarios() ),
                          []( const testing::TestParamInfo<MenuScenario>& paramInfo ) {
                              return paramInfo.param.name;
                          } );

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
