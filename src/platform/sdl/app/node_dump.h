#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace platform {

class Engine;

// One line per node of the current screen, then of the kept objects:
// its path (as Engine::find takes it), "active" or "inactive" (in the
// hierarchy), its rectangle on screen in pixels as "@X,Y WxH" (from the
// window's top-left corner, so a test can click a real window at it) and, for a
// text, its content quoted.
void dump_nodes(Engine& engine, std::ostream& out);

// A string in script syntax: double quotes, with \" \\ and \n escaped.
std::string quote(std::string_view s);

}  // namespace platform
