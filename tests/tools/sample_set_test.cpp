// The sample data set through the engine's decoders: every entry the engine uses, laid out as the menu expects.
#include <gtest/gtest.h>

#include "datakit/sample_layout.h"
#include "datakit/sample_set.h"
#include "engine/q7d_file.h"

namespace
{
// Returns the first entry with the name, or null if there is none. The pointer leads into the
// given vector, so it lasts only while that vector is left unchanged.
const datakit::NamedEntry* findEntry( const std::vector<datakit::NamedEntry>& entries, const std::string& name )
{
    for ( const datakit::NamedEntry& entry : entries ) {
        if ( entry.name == name ) {
            return &entry;
        }
    }
    return nullptr;
}

Rect rectOf( const Sprite& sprite )
{
    return { sprite.x(), sprite.y(), sprite.width(), sprite.height() };
}

uint32_t alphaOf( uint32_t pixel )
{
    return pixel >> 24;
}

// Mean brightness (red + green + blue) of the opaque pixels inside the rectangle, in sprite coordinates.
double meanBrightness( const Sprite& sprite, const Rect& area )
{
    // The rectangle must lie inside the sprite, as the pixels are indexed without clamping. Partly
    // transparent pixels are left out, so shadow and glow do not shift the mean. A pixel
    // 0xFF302010 adds 16 + 32 + 48 = 96, and the highest possible mean is 765.
    double sum = 0;
    size_t count = 0;
    for ( int32_t y = area.y; y < area.y + area.height; ++y ) {
        for ( int32_t x = area.x; x < area.x + area.width; ++x ) {
            const uint32_t pixel = sprite.pixels()[static_cast<size_t>( y ) * sprite.width() + x];
            if ( alphaOf( pixel ) == 255 ) {
                sum += ( pixel & 0xFF ) + ( ( pixel >> 8 ) & 0xFF ) + ( ( pixel >> 16 ) & 0xFF );
                ++count;
            }
        }
    }
    // Without any opaque pixel the mean is 0, not a division by zero.
    return count == 0 ? 0 : sum / static_cast<double>( count );
}

// True as soon as one pixel is neither fully transparent nor fully opaque; a sprite without pixels
// gives false.
bool hasPartialAlpha( const Sprite& sprite )
{
    for ( int32_t i = 0; i < sprite.width() * sprite.height(); ++i ) {
        const uint32_t alpha = alphaOf( sprite.pixels()[i] );
        if ( alpha > 0 && alpha < 255 ) {
            return true;
        }
    }
    return false;
}

// Builds the sample entries once for the whole suite and shares them between the tests. The tests
// only read them, so their order does not matter.
class SampleSetTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        std::optional<datakit::SampleEntries> entries = datakit::buildSampleEntries( error );
        // Has to come before the entries are moved out, since an empty optional must not be
        // dereferenced.
        ASSERT_TRUE( entries ) << error;
        _entries = new datakit::SampleEntries( std::move( *entries ) );
    }

    static void TearDownTestSuite()
    {
        delete _entries;
        _entries = nullptr;
    }

    // Decodes an entry of the main archive by name. EXPECT is used because the ASSERT macros
    // cannot be used in a function that returns a value. A missing entry gives an empty list,
    // which then fails the count asserted by the calling test before anything is indexed.
    static std::vector<Sprite> decodeMain( const std::string& name )
    {
        const datakit::NamedEntry* entry = findEntry( _entries->main, name );
        EXPECT_NE( entry, nullptr ) << name;
        return entry == nullptr ? std::vector<Sprite>() : decodeImages( name, entry->data );
    }

    static datakit::SampleEntries* _entries;
};

datakit::SampleEntries* SampleSetTest::_entries = nullptr;

TEST_F( SampleSetTest, MainArchiveHoldsEveryPictureFontAndTheClick )
{
    EXPECT_EQ( _entries->main.size(), 17u );
    // Asserted because the next line reads element 0. The music has to be in its own list and must
    // not be in the main one as well.
    ASSERT_EQ( _entries->music.size(), 1u );
    EXPECT_EQ( _entries->music[0].name, datakit::MENU_MUSIC_ENTRY );
    EXPECT_EQ( findEntry( _entries->main, datakit::MENU_MUSIC_ENTRY ), nullptr );
}

TEST_F( SampleSetTest, BackgroundsCoverTheirResolution )
{
    for ( const datakit::MenuResolution& resolution : datakit::MENU_RESOLUTIONS ) {
        SCOPED_TRACE( resolution.backgroundEntry );
        const std::vector<Sprite> sprites = decodeMain( resolution.backgroundEntry );
        ASSERT_EQ( sprites.size(), 1u );
        // One sprite from the top left corner, exactly as large as the screen, so no edge is left
        // uncovered.
        EXPECT_EQ( rectOf( sprites[0] ), Rect( 0, 0, resolution.width, resolution.height ) );
    }
}

TEST_F( SampleSetTest, MenuLayersLieWhereTheLayoutSays )
{
    for ( int32_t index = 0; index < datakit::MENU_RESOLUTION_COUNT; ++index ) {
        const datakit::MenuResolution& resolution = datakit::MENU_RESOLUTIONS[index];
        SCOPED_TRACE( resolution.layersEntry );
        const datakit::MenuLayout layout = datakit::getMenuLayout( index );
        const std::vector<Sprite> layers = decodeMain( resolution.layersEntry );
        // Guards the fixed layer numbers used as indices from here on.
        ASSERT_EQ( layers.size(), static_cast<size_t>( datakit::MENU_LAYER_COUNT ) );
        EXPECT_EQ( rectOf( layers[datakit::MENU_PANEL_LAYER] ), layout.panel );
        EXPECT_EQ( rectOf( layers[datakit::MENU_TITLE_LAYER] ), layout.title );
        EXPECT_EQ( rectOf( layers[datakit::MENU_CREST_LAYER] ), layout.crest );
        const Rect screen( 0, 0, resolution.width, resolution.height );
        for ( const Sprite& layer : layers ) {
            // The rectangle around both equals the screen only if the layer adds nothing to it. On
            // a screen 800 wide, a layer ending at 805 would widen it and fail.
            EXPECT_EQ( getBoundingRect( screen, rectOf( layer ) ), screen ) << "a layer reaches off the screen";
        }

        for ( int32_t b = 0; b < datakit::MENU_BUTTON_COUNT; ++b ) {
            const datakit::MenuButtonLayers& indices = datakit::MENU_BUTTON_LAYERS[b];
            const datakit::MenuButtonGeometry& button = layout.buttons[b];
            SCOPED_TRACE( indices.caption );
            // The three looks of a button follow one another as highlighted, pressed, normal: if
            // highlighted is 3, pressed is 4 and normal is 5.
            EXPECT_EQ( indices.pressed, indices.highlighted + 1 );
            EXPECT_EQ( indices.normal, indices.pressed + 1 );
            EXPECT_EQ( rectOf( layers[indices.highlighted] ), button.highlighted );
            EXPECT_EQ( rectOf( layers[indices.pressed] ), button.pressed );
            EXPECT_EQ( rectOf( layers[indices.normal] ), button.normal );
            EXPECT_EQ( rectOf( layers[indices.captionArea] ), button.caption );
            // The menu redraws a button on hover or press only when the areas differ.
            EXPECT_NE( button.highlighted, button.normal );
            EXPECT_NE( button.pressed, button.normal );
            // The pressed look is the face alone, of the same size, moved right and down by the
            // same shift.
            EXPECT_EQ( button.pressed,
                       Rect( button.face.x + datakit::PRESSED_SHIFT, button.face.y + datakit::PRESSED_SHIFT,
                             button.face.width, button.face.height ) );
            EXPECT_GE( button.caption.height, datakit::CAPTION_ROW_HEIGHT );
            EXPECT_EQ( getBoundingRect( button.face, button.caption ), button.face ) << "caption area off the plate";
        }
    }
}

TEST_F( SampleSetTest, ButtonLooksDifferAndHaveSoftEdges )
{
    // Checks the looks at the first resolution only.
    const datakit::MenuLayout layout = datakit::getMenuLayout( 0 );
    const std::vector<Sprite> layers = decodeMain( datakit::MENU_RESOLUTIONS[0].layersEntry );
    ASSERT_EQ( layers.size(), static_cast<size_t>( datakit::MENU_LAYER_COUNT ) );
    for ( int32_t b = 0; b < datakit::MENU_BUTTON_COUNT; ++b ) {
        const datakit::MenuButtonLayers& indices = datakit::MENU_BUTTON_LAYERS[b];
        const datakit::MenuButtonGeometry& button = layout.buttons[b];
        SCOPED_TRACE( indices.caption );
        const Sprite& normal = layers[indices.normal];
        const Sprite& highlighted = layers[indices.highlighted];
        const Sprite& pressed = layers[indices.pressed];
        // The plate's middle, in each sprite's own coordinates.
        const auto middle = [&button]( const Sprite& sprite, int32_t shift ) {
            // Subtracting the sprite's offset turns screen coordinates into its own. The area
            // leaves out a quarter on each side: a face at 100, 200 wide, in a sprite at 92 gives
            // 8 + 50 = 58 and a width of 100.
            return Rect( button.face.x + shift - sprite.x() + button.face.width / 4,
                         button.face.y + shift - sprite.y() + button.face.height / 4, button.face.width / 2,
                         button.face.height / 2 );
        };
        const double normalBrightness = meanBrightness( normal, middle( normal, 0 ) );
        // The margin of 20 is on the scale of the three colours added up, 0 to 765, so the looks
        // must differ by more than rounding.
        EXPECT_GT( meanBrightness( highlighted, middle( highlighted, 0 ) ), normalBrightness + 20 );
        // The pressed face is drawn shifted, so the shift is passed on to measure the same part of
        // the plate as in the normal look.
        EXPECT_LT( meanBrightness( pressed, middle( pressed, datakit::PRESSED_SHIFT ) ), normalBrightness - 20 );
        // Rounded corners are transparent; shadow and glow are partly transparent.
        EXPECT_EQ( alphaOf( normal.pixels()[0] ), 0u );
        EXPECT_EQ( alphaOf( pressed.pixels()[0] ), 0u );
        EXPECT_TRUE( hasPartialAlpha( normal ) );
        EXPECT_TRUE( hasPartialAlpha( highlighted ) );
    }
}

TEST_F( SampleSetTest, FontGlyphsFitTheirRowsAndCaptionsFitTheirAreas )
{
    for ( const datakit::SampleFont& font : datakit::SAMPLE_FONTS ) {
        SCOPED_TRACE( font.entry );
        const std::vector<Sprite> glyphs = decodeMain( font.entry );
        ASSERT_EQ( glyphs.size(), 256u );
        // Codes below 32, the control characters, are not checked.
        for ( size_t code = 32; code < 256; ++code ) {
            const Sprite& glyph = glyphs[code];
            ASSERT_FALSE( glyph.empty() ) << code;
            // Top and bottom must both stay within the row, or a glyph would reach into the line
            // above or below.
            EXPECT_GE( glyph.y(), 0 ) << code;
            EXPECT_LE( glyph.y() + glyph.height(), font.rowHeight ) << code;
            // The advance is offset plus width: x -2 and width 9 move the pen by 7. It must be
            // above 0, even for a glyph that starts left of the pen.
            EXPECT_GT( glyph.x() + glyph.width(), 0 ) << "advance of " << code;
            if ( font.glyphsLeftOfPen ) {
                EXPECT_LT( glyph.x(), 0 ) << code;
            }
        }
        // Letters have ink: the coverage of "A" is not all zero.
        const Sprite& letter = glyphs['A'];
        // Keeps the highest alpha found, which for a font is the coverage. One nearly solid pixel
        // is enough to pass.
        uint32_t ink = 0;
        for ( int32_t i = 0; i < letter.width() * letter.height(); ++i ) {
            ink = std::max( ink, alphaOf( letter.pixels()[i] ) );
        }
        EXPECT_GT( ink, 200u );
    }

    // The large font draws the captions: each must fit its caption area on one line (a space is 8 pixels wide).
    const std::vector<Sprite> large = decodeMain( datakit::SAMPLE_FONTS[datakit::SAMPLE_FONT_COUNT - 1].entry );
    // With 256 glyphs, any byte of a caption is a valid index.
    ASSERT_EQ( large.size(), 256u );
    for ( int32_t index = 0; index < datakit::MENU_RESOLUTION_COUNT; ++index ) {
        const datakit::MenuLayout layout = datakit::getMenuLayout( index );
        for ( int32_t b = 0; b < datakit::MENU_BUTTON_COUNT; ++b ) {
            int32_t width = 0;
            for ( const char* c = datakit::MENU_BUTTON_LAYERS[b].caption; *c != '\0'; ++c ) {
                // The cast matters where char is signed: codes from 128 up would otherwise become
                // negative and, as an index, far too large.
                const Sprite& glyph = large[static_cast<uint8_t>( *c )];
                // Adds up the advances as on the line of text; a space counts 8 and its glyph is
                // not used.
                width += *c == ' ' ? 8 : glyph.x() + glyph.width();
            }
            EXPECT_LE( width, layout.buttons[b].caption.width ) << datakit::MENU_BUTTON_LAYERS[b].caption;
        }
    }
}

TEST_F( SampleSetTest, CursorTipIsTheTopLeftPixel )
{
    const std::vector<Sprite> frames = decodeMain( datakit::CURSOR_ENTRY );
    ASSERT_EQ( frames.size(), static_cast<size_t>( datakit::CURSOR_FRAME_COUNT ) );
    const Sprite& pointer = frames[0];
    // With no offset and an opaque first pixel, the drawn tip falls exactly on the cursor
    // position.
    EXPECT_EQ( pointer.x(), 0 );
    EXPECT_EQ( pointer.y(), 0 );
    // Must come before pixel 0 is read.
    ASSERT_FALSE( pointer.empty() );
    EXPECT_EQ( alphaOf( pointer.pixels()[0] ), 255u );
    // The soft shadow: black pixels with partial alpha.
    bool shadow = false;
    for ( int32_t i = 0; i < pointer.width() * pointer.height(); ++i ) {
        const uint32_t pixel = pointer.pixels()[i];
        // One such pixel anywhere is enough. Fully transparent black does not count, as its alpha
        // is 0.
        shadow = shadow || ( ( pixel & 0xFFFFFF ) == 0 && alphaOf( pixel ) > 0 && alphaOf( pixel ) < 255 );
    }
    EXPECT_TRUE( shadow );
}

TEST_F( SampleSetTest, SoundsDecodeToWaveFiles )
{
    const datakit::NamedEntry* click = findEntry( _entries->main, datakit::BUTTON_SOUND_ENTRY );
    ASSERT_NE( click, nullptr );
    // Makes sure there is a first byte, which tells the two sound forms apart: 0 for raw samples,
    // 1 for an embedded file.
    ASSERT_GE( click->data.size(), 2u );
    EXPECT_EQ( click->data[0], 0 ); // raw samples
    const std::vector<uint8_t> clickWave = decodeSound( click->name, click->data );
    // A plain wave header takes 44 bytes, so more than that means there are samples. It also
    // covers the fixed offsets read below: 22 for channels, 24 for the sample rate, 34 for bits
    // per sample.
    ASSERT_GT( clickWave.size(), 44u );
    EXPECT_EQ( clickWave[22], 1 ); // mono
    EXPECT_EQ( clickWave[34], 8 ); // 8-bit
    // Puts together the two low bytes of the four-byte rate, lowest first, which is enough for
    // rates up to 65535. The bytes 0x22 and 0x56 would give 0x5622, or 22050.
    EXPECT_EQ( clickWave[24] | clickWave[25] << 8, static_cast<int>( datakit::BUTTON_SOUND_SAMPLE_RATE ) );

    const datakit::NamedEntry& music = _entries->music[0];
    EXPECT_EQ( music.data[0], 1 ); // an embedded audio file
    const std::vector<uint8_t> musicWave = decodeSound( music.name, music.data );
    // At 16 bits a sample takes 2 bytes, so this asks for more than one second of mono sound, or
    // half a second of stereo.
    ASSERT_GT( musicWave.size(), 44u + datakit::MENU_MUSIC_SAMPLE_RATE * 2 );
    EXPECT_EQ( std::string( musicWave.begin(), musicWave.begin() + 4 ), "RIFF" );
    // Bytes 4 to 7 hold the file's size and are skipped; the type follows at 8.
    EXPECT_EQ( std::string( musicWave.begin() + 8, musicWave.begin() + 12 ), "WAVE" );
    EXPECT_EQ( musicWave[34], 16 );
}
} // namespace
