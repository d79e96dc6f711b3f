#pragma once

// For test programs that open real windows; include in one source file of the program only (it defines a function).
// Under the leak sanitizer: the X, D-Bus and GL libraries that a window loads keep allocations until exit, some in
// libraries already unloaded, so no suppression by name can reach them.
extern "C" const char* __lsan_default_options()
{
    return "detect_leaks=0";
}
