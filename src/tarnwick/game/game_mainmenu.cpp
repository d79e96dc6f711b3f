#include "tarnwick/game/game_mainmenu.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio.h"
#include "engine/check.h"
#include "engine/image.h"
#include "engine/localevent.h"
#include "engine/screen.h"
#include "tarnwick/audio/audio_manager.h"
#include "tarnwick/game/game_assets.h"
#include "tarnwick/game/game_mainmenu_ui.h"
#include "tarnwick/game/main_menu_layers.h"
#include "tarnwick/gui/ui_button.h"

namespace
{
using tarnwick::ImageId;

using tarnwick::MenuButtonLayers;

constexpr size_t BUTTON_COUNT = tarnwick::MENU_BUTTON_COUNT;

// In the order in which the buttons are made, drawn, updated and tested for clicks.
const std::array<MenuButtonLayers, BUTTON_COUNT> menuButtonLayers = [] {
    std::array<MenuButtonLayers, BUTTON_COUNT> ordered{};
    for ( size_t i = 0; i < BUTTON_COUNT; ++i ) {
        ordered[i] = tarnwick::MENU_BUTTON_LAYERS[tarnwick::MENU_BUTTON_ORDER[i]];
    }
    return ordered;
}();

const tarnwick::MenuResolution* findMenuPictures( const Display& display )
{
    for ( const tarnwick::MenuResolution& pictures : tarnwick::MENU_RESOLUTIONS ) {
        if ( pictures.width == display.width() && pictures.height == display.height() ) {
            return &pictures;
        }
    }
    return nullptr;
}

Rect getLayerArea( const ImageId layersId, const int32_t index )
{
    const Sprite& layer = tarnwick::getSprite( layersId, index );
    return { layer.x(), layer.y(), layer.width(), layer.height() };
}

// The released image follows the mouse: highlighted while over the button, normal otherwise. A press held on the
// button leaves it as it is.
void updateHighlight( tarnwick::Button& button, const MenuButtonLayers& layers, const Sprite& background,
                      Display& display )
{
    const EventProcessing::EventEngine& eventEngine = EventProcessing::EventEngine::instance();

    const Rect oldArea = button.area();
    if ( eventEngine.mousePressLeft( oldArea ) ) {
        return;
    }

    const int32_t wantedIndex = eventEngine.isMouseCursorPosInArea( oldArea ) ? layers.highlighted : layers.normal;
    if ( !button.setReleasedIndex( wantedIndex ) ) {
        return;
    }

    // Layers of equal rectangles are not redrawn here: the new image shows at the button's next drawing.
    const Rect newArea = button.area();
    if ( newArea == oldArea ) {
        return;
    }

    copy( background, oldArea.x - background.x(), oldArea.y - background.y(), display, oldArea.x, oldArea.y,
          oldArea.width, oldArea.height );
    button.draw( display );
    display.render( getBoundingRect( oldArea, newArea ) );
}

// The whole frame is the background picture, drawn once: the frame buffer keeps it from then on.
void drawBackground( const ImageId backgroundId, Display& display )
{
    const Sprite background = tarnwick::takeSprite( backgroundId, 0 );
    copy( background, 0, 0, display, 0, 0, display.width(), display.height() );
}

// The menu's five buttons, with what they restore under themselves and their captions.
class MenuButtons
{
public:
    MenuButtons( const ImageId layersId, const Display& display )
        : _background( crop( display, getButtonsArea( layersId ) ) )
    {
        for ( size_t i = 0; i < BUTTON_COUNT; ++i ) {
            const MenuButtonLayers& layers = menuButtonLayers[i];
            _buttons[i] = std::make_unique<tarnwick::Button>( layersId, layers.normal, layers.pressed );
            _updaters[i] = std::make_unique<tarnwick::BackgroundButtonUpdater>(
                _background, getLayerArea( layersId, layers.captionArea ), layers.caption );
            _buttons[i]->subscribe( _updaters[i].get() );
        }
        // Of the layered picture only the buttons' looks are ever drawn: the decorations are part of the background
        // picture already, and of a caption area only its place is used, read above.
        std::vector<int32_t> drawnLayers;
        for ( const MenuButtonLayers& layers : menuButtonLayers ) {
            drawnLayers.insert( drawnLayers.end(), { layers.normal, layers.highlighted, layers.pressed } );
        }
        tarnwick::keepOnlyLayersDrawn( layersId, drawnLayers );
    }

    void draw( Display& display ) const
    {
        for ( const auto& button : _buttons ) {
            button->draw( display );
        }
    }

    // Until the window closes: highlights follow the mouse, presses show, and a click clicks.
    void run( Display& display )
    {
        EventProcessing::EventEngine& eventEngine = EventProcessing::EventEngine::instance();
        while ( eventEngine.handleEvents() ) {
            for ( size_t i = 0; i < BUTTON_COUNT; ++i ) {
                updateHighlight( *_buttons[i], menuButtonLayers[i], _background, display );
            }
            for ( const auto& button : _buttons ) {
                button->drawOnState( eventEngine.mousePressLeft( button->area() ), display );
            }
            for ( const auto& button : _buttons ) {
                if ( eventEngine.mouseClickLeft( button->area() ) ) {
                    // Every button only clicks.
                    if ( Audio::isInitialized() ) {
                        AudioManager::PlaySound( tarnwick::AudioId::BUTTON );
                    }
                    break;
                }
            }
        }
    }

private:
    // The picture under every layer of every button, not the whole frame.
    static Rect getButtonsArea( const ImageId layersId )
    {
        Rect area;
        for ( const MenuButtonLayers& layers : menuButtonLayers ) {
            for ( const int32_t index : { layers.normal, layers.highlighted, layers.pressed, layers.captionArea } ) {
                area = getBoundingRect( area, getLayerArea( layersId, index ) );
            }
        }
        return area;
    }

    const Sprite _background;
    std::array<std::unique_ptr<tarnwick::Button>, BUTTON_COUNT> _buttons;
    std::array<std::unique_ptr<tarnwick::BackgroundButtonUpdater>, BUTTON_COUNT> _updaters;
};
} // namespace

namespace Game
{
bool isMainMenuSize( const int32_t width, const int32_t height )
{
    for ( const tarnwick::MenuResolution& pictures : tarnwick::MENU_RESOLUTIONS ) {
        if ( pictures.width == width && pictures.height == height ) {
            return true;
        }
    }
    return false;
}

std::vector<tarnwick::ImageId> getMainMenuPictures( const int32_t width, const int32_t height )
{
    for ( const tarnwick::MenuResolution& pictures : tarnwick::MENU_RESOLUTIONS ) {
        if ( pictures.width == width && pictures.height == height ) {
            return { pictures.background, pictures.layers, tarnwick::getFontImageId( tarnwick::MENU_CAPTION_FONT ) };
        }
    }
    return {};
}

void MainMenu()
{
    Display& display = Display::instance();
    const tarnwick::MenuResolution* pictures = findMenuPictures( display );
    if ( ENGINE_CHECK( pictures != nullptr ) ) {
        drawBackground( pictures->background, display );
    }

    MenuButtons menu( ENGINE_CHECK( pictures != nullptr ) ? pictures->layers : ImageId::NONE, display );
    menu.draw( display );
    display.render( { 0, 0, display.width(), display.height() } );
    // The set-up has read every picture the menu draws.
    tarnwick::endStartUpReading();

    if ( Audio::isInitialized() ) {
        AudioManager::PlayMusicAsync( tarnwick::AudioId::MAIN_MENU, PlaybackMode::REWIND_AND_PLAY_INFINITE );
    }
    menu.run( display );
}
} // namespace Game
