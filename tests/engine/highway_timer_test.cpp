// A program built on a shared Highway library answers the library's load-time timer measurement itself
// (src/engine/highway_timer.cpp): the library's calls of hwy::platform::TimerResolution must reach the program's
// definition. Were they bound inside the library (a library linked with -Bsymbolic-functions, a renamed or changed
// function), the library would spin for its own measurement at every start and nothing else would show it. The
// dynamic linker's choice is read from the slots it filled for each loaded library.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <gtest/gtest.h>
#include <hwy/nanobenchmark.h>

#include "engine/pixel_blend.h"

namespace
{
const char* const TIMER_SYMBOL = "_ZN3hwy8platform15TimerResolutionEv";

struct Slot
{
    std::string library;
    uintptr_t target{ 0 };
};

struct DynamicTables
{
    uintptr_t base{ 0 };
    const ElfW( Sym ) * symbols{ nullptr };
    const char* names{ nullptr };
    const ElfW( Rela ) * relocations{ nullptr };
    size_t relocationBytes{ 0 };
    const ElfW( Rela ) * callRelocations{ nullptr };
    size_t callRelocationBytes{ 0 };
    bool areCallRelocationsRela{ false };
};

void collectSlots( const DynamicTables& tables, const ElfW( Rela ) * relocations, const size_t bytes,
                   const std::string& library, std::vector<Slot>& slots )
{
    if ( relocations == nullptr || tables.symbols == nullptr || tables.names == nullptr ) {
        return;
    }
    for ( size_t index = 0; index < bytes / sizeof( ElfW( Rela ) ); ++index ) {
        const ElfW( Rela )& relocation = relocations[index];
        const size_t symbol = ELF64_R_SYM( relocation.r_info );
        if ( symbol == 0 || std::strcmp( tables.names + tables.symbols[symbol].st_name, TIMER_SYMBOL ) != 0 ) {
            continue;
        }
        uintptr_t target = 0;
        std::memcpy( &target, reinterpret_cast<const void*>( tables.base + relocation.r_offset ), sizeof( target ) );
        slots.push_back( { library, target } );
    }
}

// Every slot of a loaded library (not the program) that the dynamic linker filled for the timer function.
int findTimerSlots( dl_phdr_info* info, size_t /* size */, void* data )
{
    if ( info->dlpi_name == nullptr || info->dlpi_name[0] == '\0' ) {
        return 0;
    }

    DynamicTables tables;
    tables.base = info->dlpi_addr;
    const ElfW( Dyn )* dynamic = nullptr;
    for ( ElfW( Half ) index = 0; index < info->dlpi_phnum; ++index ) {
        if ( info->dlpi_phdr[index].p_type == PT_DYNAMIC ) {
            dynamic = reinterpret_cast<const ElfW( Dyn )*>( info->dlpi_addr + info->dlpi_phdr[index].p_vaddr );
        }
    }
    if ( dynamic == nullptr ) {
        return 0;
    }

    // The dynamic linker turns these addresses into absolute ones in place, except where the section is read-only
    // (the system's virtual library).
    auto address = [&tables]( const ElfW( Addr ) value ) { return value < tables.base ? tables.base + value : value; };
    for ( const ElfW( Dyn )* entry = dynamic; entry->d_tag != DT_NULL; ++entry ) {
        switch ( entry->d_tag ) {
        case DT_SYMTAB:
            tables.symbols = reinterpret_cast<const ElfW( Sym )*>( address( entry->d_un.d_ptr ) );
            break;
        case DT_STRTAB:
            tables.names = reinterpret_cast<const char*>( address( entry->d_un.d_ptr ) );
            break;
        case DT_RELA:
            tables.relocations = reinterpret_cast<const ElfW( Rela )*>( address( entry->d_un.d_ptr ) );
            break;
        case DT_RELASZ:
            tables.relocationBytes = entry->d_un.d_val;
            break;
        case DT_JMPREL:
            tables.callRelocations = reinterpret_cast<const ElfW( Rela )*>( address( entry->d_un.d_ptr ) );
            break;
        case DT_PLTRELSZ:
            tables.callRelocationBytes = entry->d_un.d_val;
            break;
        case DT_PLTREL:
            tables.areCallRelocationsRela = entry->d_un.d_val == DT_RELA;
            break;
        default:
            break;
        }
    }

    std::vector<Slot>& slots = *static_cast<std::vector<Slot>*>( data );
    collectSlots( tables, tables.relocations, tables.relocationBytes, info->dlpi_name, slots );
    if ( tables.areCallRelocationsRela ) {
        collectSlots( tables, tables.callRelocations, tables.callRelocationBytes, info->dlpi_name, slots );
    }
    return 0;
}

TEST( HighwayTimer, TheLibrarysLoadTimeCallReachesTheProgramsAnswer )
{
    // The blend chooses its instruction set through Highway's library, so the program loads it as the game does.
    ASSERT_FALSE( getBlendTargets().empty() );

    std::vector<Slot> slots;
    dl_iterate_phdr( &findTimerSlots, &slots );

    // Highway's library calls the function while it is loaded; with no slot for it, the call is bound inside.
    bool isHighwayCalling = false;
    for ( const Slot& slot : slots ) {
        isHighwayCalling = isHighwayCalling || slot.library.find( "libhwy" ) != std::string::npos;
    }
    EXPECT_TRUE( isHighwayCalling ) << "no slot of Highway's library names " << TIMER_SYMBOL;

    const uintptr_t programAnswer = reinterpret_cast<uintptr_t>( &hwy::platform::TimerResolution );
    Dl_info where{};
    ASSERT_NE( dladdr( reinterpret_cast<void*>( programAnswer ), &where ), 0 );
    // The test program's own definition, not the library's.
    EXPECT_EQ( std::string( where.dli_fname ).find( "libhwy" ), std::string::npos ) << where.dli_fname;
    for ( const Slot& slot : slots ) {
        SCOPED_TRACE( slot.library );
        EXPECT_EQ( slot.target, programAnswer );
    }
}
} // namespace
