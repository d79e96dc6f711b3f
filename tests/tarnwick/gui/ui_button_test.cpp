// Buttons over sprites made here, drawn into the display's frame buffer under SDL's dummy video driver; a recording
// render engine stands in for the window, which the dummy driver cannot make.
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/image.h"
#include "engine/screen.h"
#include "support/pixel_at.h"
#include "support/recording_render_engine.h"
#include "support/sdl_test_environment.h"
#include "tarnwick/gui/ui_button.h"

namespace
{
// The top byte is the alpha. All four colours are opaque, so a drawn pixel replaces what was there
// and can be compared exactly.
constexpr uint32_t BACKGROUND = 0xFF203040u;
constexpr uint32_t RELEASED = 0xFF0000FFu;
constexpr uint32_t PRESSED = 0xFF00FF00u;
constexpr uint32_t OTHER_RELEASED = 0xFFFF0000u;

// The initialiser runs before main(), so the environment is in place before any test starts; the
// pointer itself is not used again.
SdlTestEnvironment* const environment = addSdlTestEnvironment();

// The position is stored in the sprite itself, and a button over it takes its area from there.
Sprite makeSprite( int32_t width, int32_t height, int32_t x, int32_t y, uint32_t color )
{
    Sprite sprite( width, height, x, y );
    sprite.fill( color );
    return sprite;
}

// A button over two sprites of its own; the released one can be replaced by a new sprite object.
class SpriteButton : public tarnwick::ButtonBase
{
public:
    SpriteButton( const Sprite& released, const Sprite& pressed )
        : _released( std::make_unique<Sprite>( released ) ), _pressed( std::make_unique<Sprite>( pressed ) )
    {
        // Has to be called here and not by the base constructor: at that point the sprites do not
        // exist yet, and a virtual call would not reach the getters of this class.
        _updateAreas();
    }

    // The old sprite is destroyed, so a reference taken from _getReleased() earlier is no longer
    // valid. The areas are worked out again because the new sprite may have another place and
    // size.
    void replaceReleased( const Sprite& released )
    {
        _released = std::make_unique<Sprite>( released );
        _updateAreas();
    }

protected:
    const Sprite& _getPressed() const override { return *_pressed; }
    const Sprite& _getReleased() const override { return *_released; }

private:
    std::unique_ptr<Sprite> _released;
    std::unique_ptr<Sprite> _pressed;
};

// Records the calls a button makes on its subscriber, with the frame buffer as it was at each draw call, and
// optionally puts the background back before drawing, as the menu's subscriber does.
class RecordingSubscriber : public tarnwick::ActionObject
{
public:
    enum class Kind
    {
        UPDATE,
        BEFORE_DRAW,
        AFTER_DRAW
    };

    // For UPDATE the rectangle and the frame stay empty, since a state change comes with no area
    // to draw.
    struct Call
    {
        Kind kind;
        Rect roi;
        // A copy of the whole display at the time of the call, so drawing done later does not
        // alter it.
        Image frame;
    };

    explicit RecordingSubscriber( bool restoreBackground = false ) : _restoreBackground( restoreBackground ) {}

    void senderUpdate( const tarnwick::ActionObject& /* sender */ ) override
    {
        calls.push_back( { Kind::UPDATE, {}, {} } );
    }

    void beforeDraw( const tarnwick::ActionObject& /* sender */, const Rect& roi ) override
    {
        // The frame is recorded before the background is put back, so it shows what the button
        // found when it began to draw.
        calls.push_back( { Kind::BEFORE_DRAW, roi, Display::instance() } );
        if ( _restoreBackground ) {
            fill( Display::instance(), roi, BACKGROUND );
        }
    }

    void afterDraw( const tarnwick::ActionObject& /* sender */, const Rect& roi ) override
    {
        calls.push_back( { Kind::AFTER_DRAW, roi, Display::instance() } );
    }

    size_t count( Kind kind ) const
    {
        size_t number = 0;
        for ( const Call& call : calls ) {
            number += call.kind == kind ? 1 : 0;
        }
        return number;
    }

    // Kept in the order of the calls. Tests clear it after their preparations so that only the
    // calls of the step under test are counted.
    std::vector<Call> calls;

private:
    bool _restoreBackground;
};

// The released image at (10, 20), 30 x 10; the pressed one moved down and right and narrower, so that neither
// area holds the other and their bounding box is larger than both.
const Rect RELEASED_AREA{ 10, 20, 30, 10 };
// Covers x 14 to 41 and y 23 to 30, against 10 to 39 and 20 to 29 for the released image. Pressed
// pixels therefore stick out by two columns on the right and one row at the bottom.
const Rect PRESSED_AREA{ 14, 23, 28, 8 };
// Reaches from (10, 20) to the larger right edge, 14 + 28 = 42, and the larger bottom edge, 23 + 8
// = 31, hence 32 x 11.
const Rect BOTH_AREAS{ 10, 20, 32, 11 };

class ButtonTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The recording engine has to be installed before the resolution is set, because the dummy
        // driver cannot make the window that a real engine would need.
        _engine = installRecordingEngine();
        display().setResolution( { 64, 48 } );
        display().fill( BACKGROUND );
        // Drops whatever the setup itself caused to be rendered, so tests can count renders from
        // zero.
        _engine->forget();
    }

    static Display& display() { return Display::instance(); }

    static SpriteButton makeButton()
    {
        // Built directly in the caller's variable. The class cannot be copied, as it holds its
        // sprites by unique_ptr.
        return SpriteButton(
            makeSprite( RELEASED_AREA.width, RELEASED_AREA.height, RELEASED_AREA.x, RELEASED_AREA.y, RELEASED ),
            makeSprite( PRESSED_AREA.width, PRESSED_AREA.height, PRESSED_AREA.x, PRESSED_AREA.y, PRESSED ) );
    }

    // Borrowed from installRecordingEngine(); the fixture does not delete it.
    RecordingRenderEngine* _engine{ nullptr };
};

enum class Step
{
    PRESS,
    RELEASE,
    DISABLE,
    ENABLE
};

// The result of press and release; nothing for enable and disable.
std::optional<bool> apply( tarnwick::ButtonBase& button, Step step )
{
    switch ( step ) {
    case Step::PRESS:
        return button.press();
    case Step::RELEASE:
        return button.release();
    case Step::DISABLE:
        button.disable();
        return std::nullopt;
    case Step::ENABLE:
        button.enable();
        return std::nullopt;
    }
    // Each enumerator returns inside the switch, so this is reached only by a value outside the
    // enum.
    return std::nullopt;
}
} // namespace

TEST_F( ButtonTest, StateRules )
{
    // Each case brings a fresh button into a state with the steps in "before", then checks the
    // result and effects of one further action.
    struct Case
    {
        const char* rule;
        std::vector<Step> before;
        Step action;
        // Empty for enable and disable, which return nothing, and so equal to the nullopt from
        // apply().
        std::optional<bool> result;
        bool isPressed;
        bool isEnabled;
        // Counts only what the action itself sends. Disabling a pressed button changes two things,
        // pressed and enabled, yet notifies once.
        size_t notifications;
    };
    const Case cases[] = {
        { "press on a released button presses it", {}, Step::PRESS, true, true, true, 1 },
        { "press on a pressed button changes nothing", { Step::PRESS }, Step::PRESS, false, true, true, 0 },
        { "press on a disabled button changes nothing", { Step::DISABLE }, Step::PRESS, false, false, false, 0 },
        { "release on a pressed button releases it", { Step::PRESS }, Step::RELEASE, true, false, true, 1 },
        { "release on a released button changes nothing", {}, Step::RELEASE, false, false, true, 0 },
        { "release on a disabled button changes nothing", { Step::DISABLE }, Step::RELEASE, false, false, false, 0 },
        { "disable while pressed leaves the button released", { Step::PRESS }, Step::DISABLE, {}, false, false, 1 },
        { "enable notifies", { Step::DISABLE }, Step::ENABLE, {}, false, true, 1 },
        { "an enabled button presses again", { Step::DISABLE, Step::ENABLE }, Step::PRESS, true, true, true, 1 },
    };

    for ( const Case& test : cases ) {
        SCOPED_TRACE( test.rule );
        SpriteButton button = makeButton();
        RecordingSubscriber subscriber;
        button.subscribe( &subscriber );
        for ( const Step step : test.before ) {
            apply( button, step );
        }
        // The preparing steps notify as well, and must not be counted with the action.
        subscriber.calls.clear();

        EXPECT_EQ( apply( button, test.action ), test.result );
        EXPECT_EQ( button.isPressed(), test.isPressed );
        EXPECT_EQ( button.isEnabled(), test.isEnabled );
        EXPECT_EQ( subscriber.count( RecordingSubscriber::Kind::UPDATE ), test.notifications );
        // The total equals the number of updates only if no draw call was recorded among them.
        EXPECT_EQ( subscriber.calls.size(), test.notifications ) << "state changes do not draw";
        // The area follows the pressed state alone, so a disabled button has the released area.
        EXPECT_EQ( button.area(), test.isPressed ? PRESSED_AREA : RELEASED_AREA );
    }
}

TEST_F( ButtonTest, DrawsTheImageOfItsStateBetweenTheSubscriberCalls )
{
    SpriteButton button = makeButton();
    RecordingSubscriber subscriber;
    button.subscribe( &subscriber );

    for ( const bool isPressed : { false, true } ) {
        SCOPED_TRACE( isPressed ? "pressed" : "released" );
        // Wipes the image drawn in the pass before, since both passes share one button and one
        // display.
        display().fill( BACKGROUND );
        subscriber.calls.clear();
        if ( isPressed ) {
            button.press();
            // press() notifies the subscriber; that call is dropped so that exactly the two draw
            // calls remain.
            subscriber.calls.clear();
        }

        const Rect area = isPressed ? PRESSED_AREA : RELEASED_AREA;
        const uint32_t color = isPressed ? PRESSED : RELEASED;
        EXPECT_EQ( button.area(), area );
        ASSERT_TRUE( button.draw( display() ) );

        // Both calls get the bounding box of both images; the image is drawn between them.
        ASSERT_EQ( subscriber.calls.size(), 2U );
        EXPECT_EQ( subscriber.calls[0].kind, RecordingSubscriber::Kind::BEFORE_DRAW );
        EXPECT_EQ( subscriber.calls[1].kind, RecordingSubscriber::Kind::AFTER_DRAW );
        EXPECT_EQ( subscriber.calls[0].roi, BOTH_AREAS );
        EXPECT_EQ( subscriber.calls[1].roi, BOTH_AREAS );
        // The first pixel of the image still shows the background in the first frame and the
        // image's colour in the second, which proves that drawing happens between the two calls.
        EXPECT_EQ( pixelAt( subscriber.calls[0].frame, area.x, area.y ), BACKGROUND );
        EXPECT_EQ( pixelAt( subscriber.calls[1].frame, area.x, area.y ), color );

        // Exactly the image's rectangle is drawn; the other image's area is left to the subscriber.
        for ( int32_t y = 0; y < display().height(); ++y ) {
            for ( int32_t x = 0; x < display().width(); ++x ) {
                // The far edges count as outside: the released image is 30 wide from x = 10, so x
                // = 39 is its last column and x = 40 must be background.
                const uint32_t expected = area.contains( { x, y } ) ? color : BACKGROUND;
                ASSERT_EQ( pixelAt( display(), x, y ), expected ) << x << ", " << y;
            }
        }
        EXPECT_TRUE( _engine->rendered.empty() ) << "draw alone renders nothing";
    }
}

TEST_F( ButtonTest, DrawBlendsTheImage )
{
    // A single row of four pixels at (2, 2), so pixel i lands at x = 2 + i: the transparent one at
    // 3, the half-transparent one at 4.
    Sprite released = makeSprite( 4, 1, 2, 2, RELEASED );
    released.pixels()[1] = 0x00FFFFFFu; // transparent: the background stays
    released.pixels()[2] = 0x80FFFFFFu; // half: mixed with the background
    SpriteButton button( released, makeSprite( 4, 1, 2, 2, PRESSED ) );

    ASSERT_TRUE( button.draw( display() ) );
    EXPECT_EQ( pixelAt( display(), 2, 2 ), RELEASED );
    EXPECT_EQ( pixelAt( display(), 3, 2 ), BACKGROUND );
    // Each channel is mixed with alpha 128 of 255 and the fraction is dropped. For the channel
    // 0x20, (255 * 128 + 32 * 127) / 255 = 143.9, which gives 143 or 0x8F; 0x30 and 0x40 give 0x97
    // and 0x9F in the same way.
    EXPECT_EQ( pixelAt( display(), 4, 2 ), 0xFF8F979Fu );
    EXPECT_EQ( pixelAt( display(), 5, 2 ), RELEASED );
}

TEST_F( ButtonTest, DrawOnStateDrawsAndRendersOnlyWhenTheStateChanges )
{
    SpriteButton button = makeButton();
    // The subscriber has to repaint the background here; the button draws only its current image
    // and would leave the other one's edges behind.
    RecordingSubscriber subscriber( true );
    button.subscribe( &subscriber );

    // When the state is already the requested one, nothing happens at all: no notification, no
    // drawing, no render.
    EXPECT_FALSE( button.drawOnState( false, display() ) ) << "already released";
    EXPECT_TRUE( subscriber.calls.empty() );
    EXPECT_TRUE( _engine->rendered.empty() );

    EXPECT_TRUE( button.drawOnState( true, display() ) );
    EXPECT_EQ( subscriber.count( RecordingSubscriber::Kind::BEFORE_DRAW ), 1U );
    ASSERT_EQ( _engine->rendered.size(), 1U );
    // The rendered frame already holds the pressed image, so the render comes after the drawing.
    EXPECT_EQ( pixelAt( _engine->frames[0], PRESSED_AREA.x, PRESSED_AREA.y ), PRESSED );

    EXPECT_FALSE( button.drawOnState( true, display() ) ) << "already pressed";
    EXPECT_EQ( subscriber.count( RecordingSubscriber::Kind::BEFORE_DRAW ), 1U );
    EXPECT_EQ( _engine->rendered.size(), 1U );

    // Back to released: the pressed image's pixels outside the released one were repainted by the subscriber,
    // so the render covers them too and the screen keeps no trace of the pressed look.
    EXPECT_TRUE( button.drawOnRelease( display() ) );
    ASSERT_EQ( _engine->rendered.size(), 2U );
    const Rect& rendered = _engine->rendered[1];
    // The bounding box of two rectangles equals the first only if that one contains the second.
    // The render may thus cover more than both images, but not less.
    EXPECT_EQ( getBoundingRect( rendered, BOTH_AREAS ), rendered );
    const Image& frame = _engine->frames[1];
    for ( int32_t y = BOTH_AREAS.y; y < BOTH_AREAS.y + BOTH_AREAS.height; ++y ) {
        for ( int32_t x = BOTH_AREAS.x; x < BOTH_AREAS.x + BOTH_AREAS.width; ++x ) {
            // For example (41, 30) belonged to the pressed image only and must be background
            // again, while (14, 23) lies in both and must show the released colour.
            ASSERT_EQ( pixelAt( frame, x, y ), RELEASED_AREA.contains( { x, y } ) ? RELEASED : BACKGROUND )
                << x << ", " << y;
        }
    }

    EXPECT_TRUE( button.drawOnPress( display() ) );
    EXPECT_EQ( _engine->rendered.size(), 3U );
}

TEST_F( ButtonTest, InvisibleButtonChangesStateButDrawsNothing )
{
    SpriteButton button = makeButton();
    RecordingSubscriber subscriber;
    button.subscribe( &subscriber );
    button.hide();

    // The result tells that the state changed, not that something was drawn; draw() below returns
    // false for the hidden button.
    EXPECT_TRUE( button.drawOnState( true, display() ) );
    EXPECT_TRUE( button.isPressed() );
    EXPECT_FALSE( button.draw( display() ) );
    EXPECT_TRUE( button.drawOnRelease( display() ) );
    EXPECT_FALSE( button.isPressed() );

    // One update for the press and one for the release: hiding stops the drawing but not the
    // notifications.
    EXPECT_EQ( subscriber.count( RecordingSubscriber::Kind::UPDATE ), 2U );
    EXPECT_EQ( subscriber.count( RecordingSubscriber::Kind::BEFORE_DRAW ), 0U );
    EXPECT_TRUE( _engine->rendered.empty() );
    EXPECT_EQ( pixelAt( display(), RELEASED_AREA.x, RELEASED_AREA.y ), BACKGROUND );
    EXPECT_EQ( pixelAt( display(), PRESSED_AREA.x, PRESSED_AREA.y ), BACKGROUND );

    // Showing the button again is enough for draw() to work, and it uses the state reached while
    // hidden.
    button.show();
    EXPECT_TRUE( button.draw( display() ) );
    EXPECT_EQ( pixelAt( display(), RELEASED_AREA.x, RELEASED_AREA.y ), RELEASED );
}

TEST_F( ButtonTest, DisabledButtonLooksLikeItsCurrentReleasedImage )
{
    SpriteButton button = makeButton();
    button.disable();
    // A disabled button cannot be pressed, so the state does not change and nothing is rendered. A
    // plain draw() still works, as the next step shows.
    EXPECT_FALSE( button.drawOnPress( display() ) );
    EXPECT_TRUE( _engine->rendered.empty() );

    ASSERT_TRUE( button.draw( display() ) );
    EXPECT_EQ( button.area(), RELEASED_AREA );
    EXPECT_EQ( pixelAt( display(), RELEASED_AREA.x, RELEASED_AREA.y ), RELEASED );

    // Another released image: the disabled copy is made again from it, with its place and its pixels.
    const Rect otherArea{ 30, 5, 6, 4 };
    // Replaced while the button is disabled and after it was drawn once, so a disabled image kept
    // from the first drawing would show up as the old colour or place.
    button.replaceReleased( makeSprite( otherArea.width, otherArea.height, otherArea.x, otherArea.y, OTHER_RELEASED ) );
    EXPECT_EQ( button.area(), otherArea );
    // Removes the first drawing, without which the check of the old area below would find its
    // pixels.
    display().fill( BACKGROUND );
    ASSERT_TRUE( button.draw( display() ) );
    EXPECT_EQ( pixelAt( display(), otherArea.x, otherArea.y ), OTHER_RELEASED );
    // The last pixel of the new image, at (35, 8); together with the first one at (30, 5) it shows
    // that place and size both follow the new sprite.
    EXPECT_EQ( pixelAt( display(), otherArea.x + otherArea.width - 1, otherArea.y + otherArea.height - 1 ),
               OTHER_RELEASED );
    EXPECT_EQ( pixelAt( display(), RELEASED_AREA.x, RELEASED_AREA.y ), BACKGROUND );

    button.enable();
    // Enabling keeps the replaced image, and the pressed area is unaffected by the replacement.
    EXPECT_EQ( button.area(), otherArea );
    EXPECT_TRUE( button.drawOnPress( display() ) );
    EXPECT_EQ( button.area(), PRESSED_AREA );
}
