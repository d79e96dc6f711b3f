#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tarnwick/game/asset_ids.h"

class Sprite;

namespace tarnwick
{
// Entry name of an asset; empty for NONE and for ids out of range.
std::string getImageEntryName( ImageId id );
std::string getAudioEntryName( AudioId id );

// Where the archives are taken from: every ".q7r" file of the "data" subdirectories of the data directories (letter
// case ignored, in data-directory order), and of these the first whose path ends with "valdmoor.q7r" and the first
// whose path ends with "music.q7r" (empty when none does).
struct ArchivePaths
{
    std::vector<std::string> found;
    std::string main;
    std::string music;
};
ArchivePaths findArchivePaths();

// Finds "valdmoor.q7r" and "music.q7r" in the "data" subdirectories of the data directories and opens both.
// On failure `problem` (when given) receives a sentence for the player naming the archive and where it was looked for.
[[nodiscard]] bool openArchives( std::string* problem = nullptr );

// Starts reading and decoding pictures of the main archive on a thread of its own, from the archive that
// openArchives will open, so that the program's first frame does not wait for them: the first getSprite of such a
// picture takes the result, once the archive it opened is the one read ahead. Silent: a picture that cannot be read
// ahead is read by getSprite as usual. A second call first discards what the first one read.
void prefetchSprites( const std::vector<ImageId>& ids );

// Waits for the reading ahead to end and drops the pictures nobody took.
void discardPrefetchedSprites();

// The sprite at the index of the asset's list, or the empty sprite. The reference stays valid for the whole run.
const Sprite& getSprite( ImageId id, int32_t index );

// Drops the decoded sprites of a picture that its user keeps a copy of (the menu background, once it is in the frame
// buffer), so that they do not stay in memory twice; a later getSprite reads the entry again. References to the
// asset's sprites are invalid afterwards.
void releaseSprites( ImageId id );

// Drops the pixels of one sprite whose user reads only its place and size, or never draws it (the menu's
// decorations and caption areas), so that a picture's unused layers do not stay in memory. The reference to that
// sprite stays valid and shows an empty sprite until a later getSprite of the index reads the entry again and puts
// the sprite back in the same place; the asset's other sprites are not touched.
void releaseSprite( ImageId id, int32_t index );

// The sprite at the index of a picture that its user draws once and keeps no reference to (the menu background, copied
// into the frame buffer): handed over rather than cached, so that the decoded picture does not stay in memory beside
// the copy. A later getSprite or takeSprite reads the entry again. The empty sprite when there is none.
Sprite takeSprite( ImageId id, int32_t index );

// Drops every sprite of the picture but the drawn ones, as releaseSprite drops one (the menu's decorations are part
// of its background already, and of a caption area only the place is used, read before): they show as empty
// sprites until asked for again.
void keepOnlyLayersDrawn( ImageId id, const std::vector<int32_t>& drawnIndices );

// The pictures of the start-up are read: what was read ahead and not taken goes, and the memory that the stored,
// inflated and decoded bytes took during the start-up is given back to the system.
void endStartUpReading();

// A complete playable audio file in memory, or an empty vector. The reference stays valid for the whole run.
const std::vector<uint8_t>& getAudio( AudioId id );

// Drops the cached bytes of a sound whose user keeps a copy of its own (the music player registers each track once),
// so that they are not in memory twice; the reference shows an empty vector until a later getAudio reads the entry
// again.
void releaseAudio( AudioId id );
} // namespace tarnwick
