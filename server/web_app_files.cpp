#include "web_app_files.h"

#include <httplib.h>

#include <cstdlib>
#include <filesystem>

bool add_web_app_routes(httplib::Server& server, const std::string& dir) {
    std::error_code ec;
    if (dir.empty() || !std::filesystem::is_directory(dir, ec)) return false;
    // The library knows neither; a wasm file of another type is not compiled while it streams.
    server.set_file_extension_and_mimetype_mapping("wasm", "application/wasm");
    server.set_file_extension_and_mimetype_mapping("data", "application/octet-stream");
    server.set_file_extension_and_mimetype_mapping("svg", "image/svg+xml");
    server.Get("/app", [](const httplib::Request&, httplib::Response& response) { response.set_redirect("/app/"); });
    // With the slash: "/app" alone reaches the redirect above, so the page's
    // relative addresses resolve under the folder.
    return server.set_mount_point("/app/", dir);
}

std::string default_web_app_dir() {
    if (const char* dir = std::getenv("VELUNORA_WEB_APP_DIR")) return dir;
#ifdef VELUNORA_SERVER_WEB_APP_DIR
    return VELUNORA_SERVER_WEB_APP_DIR;
#else
    return {};
#endif
}
