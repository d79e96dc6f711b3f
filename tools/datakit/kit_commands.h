#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace datakit
{
// The q7r-kit commands. Each takes its arguments (after the command's name), writes its report to out and
// its usage complaints to err, and gives the process exit status: 0 on success, 1 on failure, 2 on wrong usage.

// sample DIR: writes DIR/data/valdmoor.q7r and DIR/data/music.q7r.
int runSampleCommand( const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err );
// list ARCHIVE: one line per entry: name, kind, stored size, inflated size, reference.
int runListCommand( const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err );
// pieces ARCHIVE DIR [ENTRY...] [-- ENTRY...]: the archive cut into pieces that a browser fetches one by one,
// DIR/NAME.0, DIR/NAME.1, ... (NAME the archive's file name, the pieces numbered in file order), each whole stored
// entries, and DIR/NAME.pieces.json, the pieces in the order they are fetched with their place in the archive and
// group: "start" (the header, the directory and the entries named before "--"), "ahead" (those named after it, in
// that order) or "later".
int runPiecesCommand( const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err );
// check ARCHIVE...: inflates and decodes every entry; status 0 only when everything decodes.
int runCheckCommand( const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err );
// extract ARCHIVE DIR [ENTRY...]: the inflated entries, and each decoded picture as PNG files.
int runExtractCommand( const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err );
// pack DIR ARCHIVE: an archive of the regular files of DIR, each gzipped, named by its file name.
int runPackCommand( const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err );
// catalogue FILE.mo: the encoding, the message count and every message with its plural forms, in byte order of
// the ids; status 1 with the loader's message on err when the catalogue does not load.
int runCatalogueCommand( const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err );
// doctor [PROGRAM]: what the game finds and can open when started as PROGRAM; 0 when it would start with
// everything, 1 when it would not start, 2 when it would start without something (sound, saved settings, ...).
int runDoctorCommand( const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err );
// icon SIZE PNG: the engine's icon, SIZE x SIZE pixels, as a PNG file.
int runIconCommand( const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err );
} // namespace datakit
