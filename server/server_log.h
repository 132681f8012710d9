#pragma once

#include <string>

// One line to standard error, whole even when several workers log at once,
// with control characters escaped and the length capped.
// Nothing secret goes here: no tokens, no Authorization headers, no bodies.
void log_line(const std::string& line);
