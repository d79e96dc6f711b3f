#pragma once

#include <chrono>
#include <functional>

// Polls the condition every few milliseconds until it holds or the timeout passes.
bool waitUntil( const std::function<bool()>& condition, std::chrono::milliseconds timeout );
