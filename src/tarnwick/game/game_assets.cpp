#include "tarnwick/game/game_assets.h"

#include <algorithm>
#include <array>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

#include "engine/image.h"
#include "engine/logging.h"
#include "engine/q7d_file.h"
#include "engine/q7r_file.h"
#include "engine/system.h"
#include "engine/tools.h"
#include "engine/zzlib.h"
#include "tarnwick/game/asset_entries.h"
#include "tarnwick/game/settings.h"

namespace
{
const char* const MAIN_ARCHIVE_NAME = "valdmoor.q7r";
const char* const MUSIC_ARCHIVE_NAME = "music.q7r";
const char* const DATA_SUBDIRECTORY = "data";

constexpr size_t IMAGE_COUNT = static_cast<size_t>( tarnwick::ImageId::COUNT );
constexpr size_t AUDIO_COUNT = static_cast<size_t>( tarnwick::AudioId::COUNT );

// Memory can run out while an entry is read, inflated or decoded (a browser gives a page a few gigabytes at most,
// often less): the entry is then missing, as a damaged one is, and the log says why. This holds on every thread
// that reads, and the program goes on. The line itself may find no memory either; it is then left out. Gives
// nothing when memory ran out.
template <typename Result, typename Read>
std::optional<Result> readWithinMemory( const char* reader, const std::string& name, const Read& read )
{
    try {
        return read();
    } catch ( const std::bad_alloc& ) {
        try {
            logError( reader, "Not enough memory to read the game data entry " + name + "; it is left out." );
        } catch ( const std::bad_alloc& ) {
            // Nothing to say it with.
        }
        return std::nullopt;
    }
}

// Pictures read and decoded on a thread of their own before the archives are opened (prefetchSprites).
struct PrefetchedPicture
{
    tarnwick::ImageId id;
    // The entry's directory record in the archive read ahead: the result is taken only when the opened archive has
    // the same record, so a file replaced in between is read again.
    FileEntry entry;
    std::vector<Sprite> sprites;
};

class SpritePrefetch
{
public:
    SpritePrefetch() = default;
    SpritePrefetch( const SpritePrefetch& ) = delete;
    SpritePrefetch& operator=( const SpritePrefetch& ) = delete;
    ~SpritePrefetch() { finish(); }

    void start( const std::string& archivePath, std::vector<PrefetchedPicture> pictures )
    {
        discard();
        _archivePath = archivePath;
        _pictures = std::move( pictures );
        try {
            _thread = std::thread( &SpritePrefetch::read, archivePath, &_pictures );
        } catch ( const std::system_error& ) {
            // Without a thread the pictures are read when they are first asked for.
            _pictures.clear();
        }
    }

    // The decoded sprites of the id, when they were read ahead from this archive and entry; empty otherwise.
    std::vector<Sprite> take( const tarnwick::ImageId id, const std::string& archivePath, const FileEntry* entry )
    {
        for ( PrefetchedPicture& picture : _pictures ) {
            if ( picture.id != id ) {
                continue;
            }
            finish();
            std::vector<Sprite> sprites = std::move( picture.sprites );
            picture.sprites = {};
            const bool isSameEntry = entry != nullptr && archivePath == _archivePath &&
                                     entry->offset == picture.entry.offset && entry->size == picture.entry.size &&
                                     entry->compressedSize == picture.entry.compressedSize;
            return isSameEntry ? std::move( sprites ) : std::vector<Sprite>{};
        }
        return {};
    }

    void discard()
    {
        finish();
        std::vector<PrefetchedPicture>().swap( _pictures );
        _archivePath.clear();
    }

private:
    void finish()
    {
        if ( _thread.joinable() ) {
            _thread.join();
        }
    }

    // Runs on the prefetch thread; touches nothing but its own archive and the list, which the owner reads only
    // after joining.
    static void read( const std::string& archivePath, std::vector<PrefetchedPicture>* pictures )
    {
        ArchiveFile archive;
        const std::optional<bool> isOpen =
            readWithinMemory<bool>( "tarnwick::prefetchSprites", archivePath,
                                    [&archive, &archivePath]() { return archive.open( archivePath ); } );
        if ( !isOpen.value_or( false ) ) {
            return;
        }
        for ( PrefetchedPicture& picture : *pictures ) {
            const std::string name = tarnwick::getImageEntryName( picture.id );
            const auto found = archive.getEntries().find( name );
            if ( found == archive.getEntries().end() ) {
                continue;
            }
            picture.entry = found->second;
            // A picture left out here is read again when it is first asked for.
            picture.sprites =
                readWithinMemory<std::vector<Sprite>>( "tarnwick::prefetchSprites", name, [&archive, &name]() {
                    const std::vector<uint8_t> inflated = inflateGzip( archive.getFile( name ) );
                    return inflated.empty() ? std::vector<Sprite>() : decodeImages( name, inflated );
                } ).value_or( std::vector<Sprite>() );
        }
    }

    std::thread _thread;
    std::string _archivePath;
    std::vector<PrefetchedPicture> _pictures;
};

// The catalogue's state: the two archives and the caches live until the program ends, so the references handed out
// stay valid.
struct Catalogue
{
    ArchiveFile mainArchive;
    ArchiveFile musicArchive;
    // The path the main archive was opened from.
    std::string mainArchivePath;
    std::array<std::vector<Sprite>, IMAGE_COUNT> spriteCache;
    // Entries already read from the open main archive: one that was missing or refused is not read, inflated and
    // decoded again on every lookup (text measuring looks a font up once per character).
    std::array<bool, IMAGE_COUNT> isSpriteEntryRead{};
    // Sprites of a read list whose pixels were let go: the entry is read again when one of them is asked for.
    std::array<std::vector<bool>, IMAGE_COUNT> isSpriteReleased;
    std::array<std::vector<uint8_t>, AUDIO_COUNT> audioCache;
    // Declared after the archives and caches, so that it is destroyed, and its thread joined, before them.
    SpritePrefetch spritePrefetch;
    const Sprite emptySprite{};
    const std::vector<uint8_t> emptyAudio{};
};

// One object for the whole run, made before the program starts and so destroyed after every object made later: the
// references it hands out stay valid for as long as anything can hold them.
Catalogue catalogueState;

Catalogue& catalogue()
{
    return catalogueState;
}

// The slot of an asset id in the catalogue's tables; nothing for ids out of range.
template <typename Id, size_t count>
std::optional<size_t> slotOf( const Id id, const bool allowNone )
{
    const int32_t value = static_cast<int32_t>( id );
    if ( value < ( allowNone ? 0 : 1 ) || value >= static_cast<int32_t>( count ) ) {
        return std::nullopt;
    }
    return static_cast<size_t>( value );
}

std::optional<size_t> imageSlot( const tarnwick::ImageId id, const bool allowNone = true )
{
    return slotOf<tarnwick::ImageId, IMAGE_COUNT>( id, allowNone );
}

std::optional<size_t> audioSlot( const tarnwick::AudioId id, const bool allowNone = true )
{
    return slotOf<tarnwick::AudioId, AUDIO_COUNT>( id, allowNone );
}

// The first path that ends with the name, letter case ignored; a plain suffix match on the whole path.
std::string pickArchivePath( const std::vector<std::string>& paths, const std::string& name )
{
    for ( const std::string& path : paths ) {
        if ( endsWithIgnoringCase( path, name ) ) {
            return path;
        }
    }
    return {};
}

// The decoded sprites of a picture entry of the main archive, or an empty list; nothing when memory ran out.
std::optional<std::vector<Sprite>> readSprites( const std::string& name )
{
    if ( name.empty() ) {
        return std::vector<Sprite>();
    }
    return readWithinMemory<std::vector<Sprite>>( "tarnwick::getSprite", name, [&name]() {
        // The stored bytes go before the decoding starts: they, the inflated bytes and the decoded pixels are never
        // all in memory at once.
        const std::vector<uint8_t> inflated = inflateGzip( catalogue().mainArchive.getFile( name ) );
        return inflated.empty() ? std::vector<Sprite>() : decodeImages( name, inflated );
    } );
}

std::string describeSearchedDirectories()
{
    std::string text;
    for ( const std::string& directory : tarnwick::Settings::dataDirectories() ) {
        text += ( text.empty() ? "" : ", " ) + concatPath( directory, DATA_SUBDIRECTORY );
    }
    return text.empty() ? "(no data directory exists)" : text;
}

bool openArchive( ArchiveFile& archive, const std::string& path, const std::string& name, std::string* problem )
{
    if ( path.empty() ) {
        if ( problem != nullptr ) {
            *problem = "The game archive " + name + " was not found. Searched: " + describeSearchedDirectories() +
                       ". Put the game's valdmoor.q7r and music.q7r into one of these folders.";
        }
        return false;
    }

    if ( !archive.open( path ) ) {
        if ( problem != nullptr ) {
            *problem = "The game archive " + path + " cannot be read: it is damaged or not a game archive.";
        }
        return false;
    }

    return true;
}
} // namespace

namespace tarnwick
{
std::string getImageEntryName( ImageId id )
{
    const std::optional<size_t> slot = imageSlot( id, false );
    return slot ? tarnwick::imageEntryName( id ) : std::string();
}

std::string getAudioEntryName( AudioId id )
{
    const std::optional<size_t> slot = audioSlot( id, false );
    return slot ? tarnwick::audioEntryName( id ) : std::string();
}

ArchivePaths findArchivePaths()
{
    ArchivePaths paths;
    paths.found = Settings::findFiles( DATA_SUBDIRECTORY, ".q7r", false );
    paths.main = pickArchivePath( paths.found, MAIN_ARCHIVE_NAME );
    paths.music = pickArchivePath( paths.found, MUSIC_ARCHIVE_NAME );
    return paths;
}

bool openArchives( std::string* problem )
{
    const ArchivePaths paths = findArchivePaths();
    if ( paths.found.empty() ) {
        if ( problem != nullptr ) {
            *problem = std::string( "The game archives " ) + MAIN_ARCHIVE_NAME + " and " + MUSIC_ARCHIVE_NAME +
                       " were not found. Searched: " + describeSearchedDirectories() +
                       ". Put the game's valdmoor.q7r and music.q7r into one of these folders.";
        }
        return false;
    }

    // The music archive is tried only when the main one opened.
    Catalogue& state = catalogue();
    if ( !openArchive( state.mainArchive, paths.main, MAIN_ARCHIVE_NAME, problem ) ) {
        state.mainArchivePath.clear();
        return false;
    }
    state.mainArchivePath = paths.main;
    return openArchive( state.musicArchive, paths.music, MUSIC_ARCHIVE_NAME, problem );
}

void prefetchSprites( const std::vector<ImageId>& ids )
{
    std::vector<PrefetchedPicture> pictures;
    for ( const ImageId id : ids ) {
        if ( !getImageEntryName( id ).empty() ) {
            pictures.push_back( { id, {}, {} } );
        }
    }
    const std::string path = pictures.empty() ? std::string() : findArchivePaths().main;
    if ( path.empty() ) {
        catalogue().spritePrefetch.discard();
        return;
    }
    catalogue().spritePrefetch.start( path, std::move( pictures ) );
}

void discardPrefetchedSprites()
{
    catalogue().spritePrefetch.discard();
}

const Sprite& getSprite( ImageId id, int32_t index )
{
    Catalogue& state = catalogue();
    const std::optional<size_t> slot = imageSlot( id );
    if ( !slot ) {
        return state.emptySprite;
    }

    std::vector<Sprite>& sprites = state.spriteCache[*slot];
    // Before the main archive is open nothing is remembered.
    if ( !state.isSpriteEntryRead[*slot] && !state.mainArchive.getEntries().empty() ) {
        state.isSpriteEntryRead[*slot] = true;
        const std::string name = getImageEntryName( id );
        if ( name.empty() ) {
            return state.emptySprite;
        }

        const auto entry = state.mainArchive.getEntries().find( name );
        sprites = state.spritePrefetch.take( id, state.mainArchivePath,
                                             entry != state.mainArchive.getEntries().end() ? &entry->second : nullptr );
        if ( sprites.empty() ) {
            std::optional<std::vector<Sprite>> read = readSprites( name );
            // A picture that found no memory is read again at the next lookup, when there may be some.
            state.isSpriteEntryRead[*slot] = read.has_value();
            sprites = std::move( read ).value_or( std::vector<Sprite>() );
        }
    }

    if ( index < 0 || static_cast<size_t>( index ) >= sprites.size() ) {
        return state.emptySprite;
    }

    const size_t position = static_cast<size_t>( index );
    std::vector<bool>& released = state.isSpriteReleased[*slot];
    if ( position < released.size() && released[position] ) {
        std::optional<std::vector<Sprite>> reread = readSprites( getImageEntryName( id ) );
        // Without memory the layer stays released, to be read at a later lookup.
        released[position] = !reread.has_value();
        if ( reread && position < reread->size() ) {
            // Moved into the same element: references handed out before still point at it.
            sprites[position] = std::move( ( *reread )[position] );
        }
    }
    return sprites[position];
}

void releaseSprite( ImageId id, int32_t index )
{
    Catalogue& state = catalogue();
    const std::optional<size_t> slot = imageSlot( id );
    if ( !slot ) {
        return;
    }
    std::vector<Sprite>& sprites = state.spriteCache[*slot];
    if ( index < 0 || static_cast<size_t>( index ) >= sprites.size() ) {
        return;
    }

    std::vector<bool>& released = state.isSpriteReleased[*slot];
    released.resize( sprites.size(), false );
    released[static_cast<size_t>( index )] = true;
    sprites[static_cast<size_t>( index )] = Sprite();
}

void releaseSprites( ImageId id )
{
    Catalogue& state = catalogue();
    const std::optional<size_t> slot = imageSlot( id );
    if ( !slot ) {
        return;
    }
    // Swapped out, so that the memory itself is given back.
    std::vector<Sprite>().swap( state.spriteCache[*slot] );
    std::vector<bool>().swap( state.isSpriteReleased[*slot] );
    state.isSpriteEntryRead[*slot] = false;
}

Sprite takeSprite( ImageId id, int32_t index )
{
    Sprite taken;
    if ( imageSlot( id ) ) {
        // The list is read (or taken from the read-ahead) as getSprite reads it, then forgotten whole.
        getSprite( id, index );
        std::vector<Sprite>& sprites = catalogue().spriteCache[*imageSlot( id )];
        if ( index >= 0 && static_cast<size_t>( index ) < sprites.size() ) {
            taken = std::move( sprites[static_cast<size_t>( index )] );
        }
        releaseSprites( id );
    }
    return taken;
}

void keepOnlyLayersDrawn( ImageId id, const std::vector<int32_t>& drawnIndices )
{
    const std::optional<size_t> slot = imageSlot( id );
    if ( !slot ) {
        return;
    }
    const int32_t count = static_cast<int32_t>( catalogue().spriteCache[*slot].size() );
    for ( int32_t index = 0; index < count; ++index ) {
        if ( std::find( drawnIndices.begin(), drawnIndices.end(), index ) == drawnIndices.end() ) {
            releaseSprite( id, index );
        }
    }
}

void endStartUpReading()
{
    discardPrefetchedSprites();
    releaseFreeMemory();
}

const std::vector<uint8_t>& getAudio( AudioId id )
{
    Catalogue& state = catalogue();
    const std::optional<size_t> slot = audioSlot( id );
    if ( !slot ) {
        return state.emptyAudio;
    }

    std::vector<uint8_t>& audio = state.audioCache[*slot];
    if ( !audio.empty() ) {
        return audio;
    }

    const std::string name = getAudioEntryName( id );
    if ( name.empty() ) {
        return state.emptyAudio;
    }

    audio = readWithinMemory<std::vector<uint8_t>>( "tarnwick::getAudio", name, [&state, &name]() {
                std::vector<uint8_t> stored = state.mainArchive.getFile( name );
                if ( stored.empty() && state.mainArchive.getEntries().count( name ) == 0 ) {
                    stored = state.musicArchive.getFile( name );
                }
                if ( stored.empty() ) {
                    return std::vector<uint8_t>();
                }
                const std::vector<uint8_t> inflated = inflateGzip( stored );
                return inflated.empty() ? std::vector<uint8_t>() : decodeSound( name, inflated );
            } ).value_or( std::vector<uint8_t>() );
    return audio.empty() ? state.emptyAudio : audio;
}

void releaseAudio( AudioId id )
{
    const std::optional<size_t> slot = audioSlot( id );
    if ( !slot ) {
        return;
    }
    // Swapped out, so that the memory itself is given back.
    std::vector<uint8_t>().swap( catalogue().audioCache[*slot] );
}
} // namespace tarnwick
