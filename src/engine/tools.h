#pragma once

#include <string>
#include <vector>

// Byte-string helpers. Only ASCII letters change case and only ASCII white space
// (space, tab, line feed, vertical tab, form feed, carriage return) counts as blank.

bool isBlank( char c );

std::string trim( std::string text );

// Every piece between separators, empty ones included: "" gives one empty piece, "a\n" gives "a" and "".
std::vector<std::string> split( const std::string& text, char separator );

std::string toLower( std::string text );
std::string toUpper( std::string text );

// Whether the text ends with the suffix, letter case ignored.
bool endsWithIgnoringCase( const std::string& text, const std::string& suffix );
