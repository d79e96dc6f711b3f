// Built into every program that loads Highway as a shared library (see CMakeLists.txt). Highway 1.0's library
// measures its timer's resolution for its benchmark helpers while it is being loaded: about 3 ms of spinning at
// every start of every program, before main. The engine uses Highway's vectors and its choice of instruction set,
// never those helpers, so the program's own definition answers instead, and the library's load-time call finds it
// first, as the dynamic linker looks in the program before the libraries. The library's header declares the
// function, so that a change of its signature fails the build here; highway_timer_test checks that the library's
// call reaches this definition (a library that binds its own calls would skip it).
#include <cstdint>

#include <hwy/nanobenchmark.h>

namespace hwy::platform
{
uint64_t TimerResolution()
{
    // The finest resolution any timer can have; the benchmark helpers that would read it are never called.
    return 1;
}
} // namespace hwy::platform
