/*
 * Turns the engine reader's account of a refused archive into one sentence. The problem code picks
 * the sentence and the other fields of the refusal fill in its numbers and names. An empty name or
 * a directory cut short inside a record is located by record number, the other record problems by
 * the entry's name.
 */
#include "datakit/archive_refusal.h"

#include <cstdio>
#include <sstream>

#include "engine/q7r_file.h"

namespace
{
std::string magicText()
{
    std::string text;
    // Room for a space, two hex digits and the closing zero; only the first byte goes without the
    // space.
    char buffer[4];
    for ( const uint8_t byte : ARCHIVE_MAGIC ) {
        std::snprintf( buffer, sizeof( buffer ), text.empty() ? "%02X" : " %02X", byte );
        text += buffer;
    }
    return text;
}

std::string recordPlace( const ArchiveRefusal& refusal )
{
    // recordIndex counts from 0 and the text from 1: index 0 of 17 reads "record 1 of 17".
    return "record " + std::to_string( refusal.recordIndex + 1 ) + " of " + std::to_string( refusal.recordCount );
}
} // namespace

namespace datakit
{
std::string describeArchiveRefusal( const ArchiveRefusal& refusal )
{
    std::ostringstream out;
    const std::string entry = "the entry \"" + refusal.recordName + "\" ";
    switch ( refusal.problem ) {
    case ArchiveProblem::NONE:
        // Fallback wording for a refusal that carries no particular reason.
        out << "the engine's reader refuses it";
        break;
    case ArchiveProblem::CANNOT_READ:
        out << "the file cannot be opened";
        break;
    case ArchiveProblem::TOO_SHORT:
        out << "the file is too short: " << refusal.fileSize << " bytes do not hold a header and an entry count";
        break;
    case ArchiveProblem::WRONG_MAGIC:
        out << "wrong magic: an archive starts with " << magicText();
        break;
    case ArchiveProblem::DIRECTORY_OUTSIDE_FILE:
        out << "the directory offset " << refusal.directoryOffset << " lies outside the file of " << refusal.fileSize
            << " bytes or inside its header";
        break;
    case ArchiveProblem::COUNT_CUT_SHORT:
        out << "the directory is cut short before its entry count";
        break;
    case ArchiveProblem::NO_ENTRIES:
        out << "the directory's entry count is 0";
        break;
    case ArchiveProblem::EMPTY_NAME:
        out << recordPlace( refusal ) << " has a name length of 0";
        break;
    case ArchiveProblem::RECORD_CUT_SHORT:
        out << "the directory is cut short in " << recordPlace( refusal );
        break;
    case ArchiveProblem::NO_REFERENCE:
        out << entry << "is at offset 0 but refers to no other entry";
        break;
    case ArchiveProblem::STORED_WITH_REFERENCE:
        out << entry << "has stored bytes and also refers to \"" << refusal.record.reference << "\"";
        break;
    case ArchiveProblem::ZERO_SIZE:
        out << entry << "has a size of 0";
        break;
    case ArchiveProblem::ZERO_COMPRESSED_SIZE:
        out << entry << "has a compressed size of 0";
        break;
    case ArchiveProblem::OUTSIDE_FILE:
        out << entry << "reaches past the end of the file (offset " << refusal.record.offset << ", size "
            << refusal.record.size << ", file size " << refusal.fileSize << ")";
        break;
    }
    // The switch has no default, so a new ArchiveProblem value without a case of its own would
    // come out as an empty sentence.
    return out.str();
}
} // namespace datakit
