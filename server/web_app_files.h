#pragma once

#include <string>

namespace httplib {
class Server;
}

// The browser build of the app (build-web/app/), served under /app/ from the
// same origin as the API, so the page's requests need no CORS. `dir` that
// does not exist serves nothing; returns whether it is served.
bool add_web_app_routes(httplib::Server& server, const std::string& dir);

// VELUNORA_WEB_APP_DIR when set, else the build's own folder.
std::string default_web_app_dir();
