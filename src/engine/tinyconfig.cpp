/*
 * Reads a configuration text of name and value lines into memory and answers typed questions about
 * it. Load splits the text, stores values under normalized keys and keeps the lines it refused
 * together with a reason. Lookups normalize the requested name in the same way, so case and
 * spacing do not matter. Values stay as text until a getter parses them, so a malformed number or
 * resolution does not make Load fail but shows up as 0 or as the caller's default. The static
 * checks let a caller tell such a fallback from a real value.
 */
#include "engine/tinyconfig.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

#include "engine/check.h"
#include "engine/logging.h"
#include "engine/serialize_file.h"
#include "engine/tools.h"

namespace
{
// Lower case, no surrounding blanks, every inner run of white space turned into one space.
std::string normalizeKey( const std::string& key )
{
    // Trimming comes first, so the loop below has only inner blanks to fold: "Screen \t Mode"
    // becomes "screen mode".
    const std::string trimmed = toLower( trim( key ) );

    std::string result;
    result.reserve( trimmed.size() );
    for ( const char c : trimmed ) {
        if ( !isBlank( c ) ) {
            // A run adds a space only if the result does not already end in one. The empty test
            // must stay first, since back() on an empty string is undefined.
            result.push_back( c );
        } else if ( result.empty() || result.back() != ' ' ) {
            result.push_back( ' ' );
        }
    }
    return result;
}

// An optional minus sign and one or more decimal digits, within the 32-bit signed range.
std::optional<int32_t> parseInt( const std::string& text )
{
    size_t position = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if ( negative ) {
        position = 1;
    }
    // Refuses both the empty text and a lone "-", where the position is already 1 and no digit
    // follows.
    if ( position == text.size() ) {
        return std::nullopt;
    }

    // The largest magnitude allowed: 2147483648 with a minus sign, 2147483647 without. The
    // negation is done in 64 bits because the lowest 32-bit value has no positive counterpart.
    const int64_t limit = negative ? -static_cast<int64_t>( std::numeric_limits<int32_t>::min() )
                                   : static_cast<int64_t>( std::numeric_limits<int32_t>::max() );
    int64_t value = 0;
    for ( ; position < text.size(); ++position ) {
        const char c = text[position];
        if ( c < '0' || c > '9' ) {
            return std::nullopt;
        }
        value = value * 10 + ( c - '0' );
        // Checked after each digit, so the value never exceeds ten times the limit plus 9 and
        // cannot overflow 64 bits, however long the text is.
        if ( value > limit ) {
            return std::nullopt;
        }
    }
    return static_cast<int32_t>( negative ? -value : value );
}

// A resolution value split into its numbers and the separators between them: "800 x 600 : 1600 x 1200" gives the
// numbers 800, 600, 1600, 1200 and the separators "x:x". Only the space counts as a blank, and every number must
// be one or more decimal digits. This accepts exactly the texts of the expressions
// "^ *([0-9]+) *x *([0-9]+) *$", "^ *([0-9]+) *x *([0-9]+) *x *([0-9]+) *$" and
// "^ *([0-9]+) *x *([0-9]+) *: *([0-9]+) *x *([0-9]+) *$"; it is written by hand because a recursive regex
// engine runs out of stack on a value of many thousands of blanks.
struct ResolutionPattern
{
    // Kept as text: the scan checks only for digits, and parseInt later refuses numbers beyond the
    // 32-bit range.
    std::vector<std::string> numbers;
    std::string separators;
};

// Alternates between a number and a separator until the text ends after a number, so a returned
// pattern has exactly one more number than separators. The sequence of separators is not judged
// here: "800" alone passes with none, and getResolution then finds no matching form.
std::optional<ResolutionPattern> scanResolution( const std::string& value )
{
    ResolutionPattern pattern;
    size_t position = 0;
    const auto skipBlanks = [&value, &position]() {
        while ( position < value.size() && value[position] == ' ' ) {
            ++position;
        }
    };

    for ( ;; ) {
        skipBlanks();
        const size_t numberStart = position;
        while ( position < value.size() && value[position] >= '0' && value[position] <= '9' ) {
            ++position;
        }
        // Also catches an empty value and a separator with nothing after it, such as "800x".
        if ( position == numberStart ) {
            return std::nullopt;
        }
        pattern.numbers.emplace_back( value, numberStart, position - numberStart );

        skipBlanks();
        if ( position == value.size() ) {
            return pattern;
        }
        const char separator = value[position];
        if ( separator != 'x' && separator != ':' ) {
            return std::nullopt;
        }
        pattern.separators.push_back( separator );
        ++position;
    }
}

// Takes the game size first, then the screen size. The caller must pass four numbers, which the
// separators "x:x" guarantee.
std::optional<ResolutionInfo> readFullResolution( const std::vector<std::string>& numbers )
{
    const std::optional<int32_t> gameWidth = parseInt( numbers[0] );
    const std::optional<int32_t> gameHeight = parseInt( numbers[1] );
    const std::optional<int32_t> screenWidth = parseInt( numbers[2] );
    const std::optional<int32_t> screenHeight = parseInt( numbers[3] );
    if ( !gameWidth || !gameHeight || !screenWidth || !screenHeight ) {
        return std::nullopt;
    }
    return ResolutionInfo( *gameWidth, *gameHeight, *screenWidth, *screenHeight );
}

std::optional<ResolutionInfo> readMultipliedResolution( const std::vector<std::string>& numbers )
{
    const std::optional<int32_t> width = parseInt( numbers[0] );
    const std::optional<int32_t> height = parseInt( numbers[1] );
    const std::optional<int32_t> multiplier = parseInt( numbers[2] );
    if ( !width || !height || !multiplier ) {
        return std::nullopt;
    }

    const int32_t gameWidth = *width;
    const int32_t gameHeight = *height;
    const int32_t screenMultiplier = *multiplier;
    // The scan lets no minus sign through, so this holds for its numbers; the range test below
    // relies on it.
    if ( !ENGINE_CHECK( gameWidth >= 0 && gameHeight >= 0 && screenMultiplier >= 0 ) ) {
        return std::nullopt;
    }

    // The on-screen size must stay within the 32-bit signed range.
    if ( screenMultiplier == 0 || std::numeric_limits<int32_t>::max() / screenMultiplier < gameWidth ||
         std::numeric_limits<int32_t>::max() / screenMultiplier < gameHeight ) {
        return std::nullopt;
    }
    // For "640 x 480 x 3" the quotient 2147483647 / 3 = 715827882 is above both sides, so the
    // screen size becomes 1920 by 1440. Dividing in the test avoids the overflow that multiplying
    // first could cause.
    return ResolutionInfo( gameWidth, gameHeight, gameWidth * screenMultiplier, gameHeight * screenMultiplier );
}

std::optional<ResolutionInfo> readPlainResolution( const std::vector<std::string>& numbers )
{
    const std::optional<int32_t> width = parseInt( numbers[0] );
    const std::optional<int32_t> height = parseInt( numbers[1] );
    if ( !width || !height ) {
        return std::nullopt;
    }
    return ResolutionInfo( *width, *height );
}
} // namespace

TinyConfig::TinyConfig( char separator, char comment ) : _separator( separator ), _comment( comment ) {}

// Returns false only when the file cannot be opened; refused lines still give true. Entries are
// added to those already held, so on a second call the earlier values win.
bool TinyConfig::Load( const std::string& path )
{
    StreamFile file;
    if ( !file.open( path, "rb" ) ) {
        return false;
    }

    const std::vector<uint8_t> bytes = file.getRaw( 0 );
    // The text ends at the first NUL byte.
    const auto textEnd = std::find( bytes.begin(), bytes.end(), 0 );
    const std::string text( bytes.begin(), textEnd );

    size_t lineNumber = 0;
    for ( const std::string& rawLine : split( text, '\n' ) ) {
        // Counted before blank and comment lines are skipped, so the number matches the line's
        // place in the file.
        ++lineNumber;
        const std::string line = trim( rawLine );
        // The comment character counts only at the start of a line. After a value it stays part of
        // it: with '=' and '#', "a = 1 # x" stores "1 # x".
        if ( line.empty() || line.front() == _comment ) {
            continue;
        }

        // The first separator splits the line, so a value may contain more of them: "a = b = c"
        // gives the key "a" and the value "b = c".
        const size_t separatorPosition = line.find( _separator );
        if ( separatorPosition == std::string::npos ) {
            _refusedLines.push_back(
                { { lineNumber, line },
                  std::string( "has no \"" ) + _separator + "\" between a name and a value; skipped" } );
            continue;
        }

        std::string key = normalizeKey( line.substr( 0, separatorPosition ) );
        std::string value = trim( line.substr( separatorPosition + 1 ) );

        if ( _entries.count( key ) > 0 ) {
            logError( "TinyConfig::Load",
                      "Duplicate key '" + key + "' was found when reading the config file " + path );
            _refusedLines.push_back( { { lineNumber, line },
                                       "repeats \"" + key + "\" of line " + std::to_string( _lines[key].number ) +
                                           "; the first value is used" } );
            continue;
        }
        // Both maps get the same key, which the duplicate message above relies on when it looks up
        // the first line's number. This copy must come before the key is moved into the entries.
        _lines.emplace( key, Line{ lineNumber, line } );
        _entries.emplace( std::move( key ), std::move( value ) );
    }

    file.close();
    return true;
}

bool TinyConfig::hasKey( const std::string& key ) const
{
    return _entries.count( normalizeKey( key ) ) > 0;
}

// Gives the names in normalized form, not as they were written in the file.
std::vector<std::string> TinyConfig::keys() const
{
    std::vector<std::string> result;
    for ( const auto& entry : _entries ) {
        result.push_back( entry.first );
    }
    return result;
}

// An unknown key gives a default Line.
TinyConfig::Line TinyConfig::lineOf( const std::string& key ) const
{
    const auto found = _lines.find( normalizeKey( key ) );
    return found != _lines.end() ? found->second : Line{};
}

bool TinyConfig::isInteger( const std::string& value )
{
    return parseInt( value ).has_value();
}

bool TinyConfig::isResolution( const std::string& value )
{
    // Two different defaults: a value that is read gives the same result under both.
    TinyConfig config( '=', '#' );
    // Stored directly, so the key must already be in normalized form: lookups normalize the
    // requested name, not the stored ones.
    config._entries.emplace( "resolution", value );
    // An unreadable value gives 1s on one side and 2s on the other, hence false. With a single
    // default, "1x1:1x1" could not be told from a failure.
    return config.getResolution( "resolution", { 1, 1, 1, 1 } ) == config.getResolution( "resolution", { 2, 2, 2, 2 } );
}

// A missing key and an empty value both give an empty string; hasKey tells them apart.
std::string TinyConfig::getString( const std::string& key ) const
{
    const auto found = _entries.find( normalizeKey( key ) );
    return found != _entries.end() ? found->second : std::string();
}

// Gives 0 for a missing key, for text such as "12abc" and for a number out of range, as well as
// for a real 0.
int32_t TinyConfig::getInt( const std::string& key ) const
{
    return parseInt( getString( key ) ).value_or( 0 );
}

ResolutionInfo TinyConfig::getResolution( const std::string& key, const ResolutionInfo& defaultValue ) const
{
    const auto found = _entries.find( normalizeKey( key ) );
    if ( found == _entries.end() ) {
        return defaultValue;
    }

    const std::optional<ResolutionPattern> pattern = scanResolution( found->second );
    if ( !pattern ) {
        return defaultValue;
    }

    std::optional<ResolutionInfo> resolution;
    // The separators alone choose the form, and each form fixes how many numbers its reader may
    // index. Other sequences, such as "x:", leave the result unset.
    if ( pattern->separators == "x:x" ) {
        resolution = readFullResolution( pattern->numbers );
    } else if ( pattern->separators == "xx" ) {
        resolution = readMultipliedResolution( pattern->numbers );
    } else if ( pattern->separators == "x" ) {
        resolution = readPlainResolution( pattern->numbers );
    }

    return resolution.value_or( defaultValue );
}
