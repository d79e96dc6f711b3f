/*
 * Holds the table of mouse scenarios for the main menu and the helpers that turn its steps into
 * pointer positions, expected looks and readable messages. The steps of a scenario have to be
 * taken in order, since a press or release happens wherever the step before left the pointer. The
 * positions come from the same layer areas as the expected pictures, so both follow the sample
 * layout.
 */
#include "support/menu_scenarios.h"

#include <gtest/gtest.h>

const std::vector<MenuScenario>& menuScenarios()
{
    using A = MenuAction;
    using L = ButtonLook;
    // Built at the first call and kept until the program ends, so references to the scenarios stay
    // valid.
    static const std::vector<MenuScenario> scenarios{
        { "HoverOnWithinAndOff",
          0,
          2, // "New Game"
          { { A::MOVE_ONTO_BUTTON, L::HIGHLIGHTED, false },
            { A::MOVE_WITHIN_BUTTON, L::HIGHLIGHTED, false },
            { A::MOVE_AWAY, L::NORMAL, false } } },
        // Held and dragged off: the normal look; dragged back: pressed again; released on the button: a click.
        { "PressDragOffDragBackAndRelease",
          1,
          3, // "Options"
          { { A::MOVE_ONTO_BUTTON, L::HIGHLIGHTED, false },
            { A::PRESS_LEFT, L::PRESSED, false },
            { A::MOVE_AWAY, L::NORMAL, false },
            { A::MOVE_ONTO_BUTTON, L::PRESSED, false },
            { A::RELEASE_LEFT, L::HIGHLIGHTED, true },
            { A::MOVE_AWAY, L::NORMAL, false } } },
        // A press that began elsewhere neither presses nor clicks the button it is released over.
        { "PressOutsideReleaseOverAButton",
          2,
          4, // "Quit"
          { { A::PRESS_LEFT, L::NORMAL, false },
            { A::MOVE_ONTO_BUTTON, L::HIGHLIGHTED, false },
            { A::RELEASE_LEFT, L::HIGHLIGHTED, false },
            { A::MOVE_AWAY, L::NORMAL, false } } },
    };
    return scenarios;
}

void PrintTo( const MenuScenario& scenario, std::ostream* stream )
{
    *stream << scenario.name;
}

Point actionPoint( const MenuScenario& scenario, const MenuAction action, const Point& pointer )
{
    const Point centre = buttonCentre( scenario.sizeIndex, scenario.button );
    switch ( action ) {
    case MenuAction::MOVE_ONTO_BUTTON:
        return centre;
    case MenuAction::MOVE_WITHIN_BUTTON:
        // This point must still lie inside the button's looks, or the step would leave the button.
        return { centre.x + 3, centre.y };
    case MenuAction::MOVE_AWAY:
        return awayFromButtons( scenario.sizeIndex );
    case MenuAction::PRESS_LEFT:
    case MenuAction::RELEASE_LEFT:
        break;
    }
    return pointer;
}

Point awayFromButtons( const int32_t sizeIndex )
{
    // A menu 600 pixels high gives the point (8, 560).
    const Point point{ 8, datakit::MENU_RESOLUTIONS[sizeIndex].height - 40 };
    for ( int32_t button = 0; button < datakit::MENU_BUTTON_COUNT; ++button ) {
        // Checked against the reach, which covers all three looks, so a layout that puts a button
        // here fails at this check and not only as a wrong look later.
        EXPECT_FALSE( buttonReach( sizeIndex, button ).contains( point ) );
    }
    return point;
}

MenuLooks stepLooks( const MenuScenario& scenario, const MenuStep& step )
{
    return withLook( scenario.button, step.look );
}

std::string describeStep( const MenuStep& step )
{
    // In the order of MenuAction, whose value is the index; a new action needs its text at the
    // same place.
    const char* actions[] = { "move onto the button", "move within the button", "move away", "press the left button",
                              "release the left button" };
    return actions[static_cast<int>( step.action )];
}

std::string describeLooks( const MenuLooks& looks )
{
    // Indexed by the value of ButtonLook, so the order must match here too.
    const char* names[] = { "normal", "highlighted", "pressed" };
    std::string text;
    for ( size_t button = 0; button < looks.size(); ++button ) {
        text += std::string( datakit::MENU_BUTTON_LAYERS[button].caption ) + ": " +
                names[static_cast<int>( looks[button] )] + ( button + 1 < looks.size() ? ", " : "" );
    }
    return text;
}
