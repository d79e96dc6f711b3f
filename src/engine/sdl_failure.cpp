/*
 * Formats a code with SDL's latest error text, so call it before other SDL calls.
 */
#include "engine/sdl_failure.h"

#include <SDL.h>

std::string describeSdlFailure( const int code )
{
    return ". The error value: " + std::to_string( code ) + ", description: " + SDL_GetError();
}
