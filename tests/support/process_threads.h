#pragma once

#include <cstddef>

// The number of threads that this process runs now, as the operating system lists them.
size_t countProcessThreads();

// Runtime helpers that start a thread of their own with the first other thread of the process (the thread
// sanitizer's) are running after this, and the thread that started them is gone.
void startRuntimeHelperThreads();
