#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "engine/geometry.h"
#include "support/menu_expectations.h"

// What a user does with the main menu's buttons, step by step, and what the menu must show and sound after each
// step. The headless menu test and the end-to-end window test run the same table, each with its own hand: events
// pushed into SDL's queue, or xdotool in a real window.

enum class MenuAction
{
    MOVE_ONTO_BUTTON,   // to the point inside all three looks nearest their centre
    MOVE_WITHIN_BUTTON, // a few pixels on from there
    MOVE_AWAY,          // to where no button is
    PRESS_LEFT,
    RELEASE_LEFT
};

struct MenuStep
{
    MenuAction action;
    // The look of the scenario's button afterwards; every other button looks normal.
    ButtonLook look;
    // Whether this step clicks the button.
    bool isClick;
};

// Each scenario starts with the pointer away from the buttons, no button held and every button normal.
struct MenuScenario
{
    const char* name;
    int32_t sizeIndex;
    int32_t button;
    std::vector<MenuStep> steps;
};

const std::vector<MenuScenario>& menuScenarios();

// The scenario's name, for GoogleTest's messages.
void PrintTo( const MenuScenario& scenario, std::ostream* stream );

// Where the pointer goes for the action; for a press or release, where it already is.
Point actionPoint( const MenuScenario& scenario, MenuAction action, const Point& pointer );

// Where no button of the menu of that size is: near the bottom-left corner.
Point awayFromButtons( int32_t sizeIndex );

// The looks of every button after the step.
MenuLooks stepLooks( const MenuScenario& scenario, const MenuStep& step );

std::string describeStep( const MenuStep& step );
std::string describeLooks( const MenuLooks& looks );
