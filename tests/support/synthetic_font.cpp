/*
 * Writes the synthetic archives, points TARNWICK_DATA at them and only then opens the catalogue.
 */
#include "support/synthetic_font.h"

#include <cstdlib>

#include "tarnwick/game/game_assets.h"

void SyntheticFontEnvironment::SetUp()
{
    ASSERT_TRUE( syntheticfont::writeDataDirectory( _data.path() ) );
    setenv( "TARNWICK_DATA", _data.path().c_str(), 1 );
    ASSERT_TRUE( tarnwick::openArchives() );
}
