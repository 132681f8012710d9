#include "web_app_files.h"

#include <httplib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string_view>

namespace fs = std::filesystem;

namespace {

std::string content_type_of(const fs::path& file) {
    const std::string ext = file.extension().string();
    // A wasm file of another type is not compiled while it streams.
    if (ext == ".wasm") return "application/wasm";
    if (ext == ".js") return "text/javascript";
    if (ext == ".html") return "text/html; charset=utf-8";
    if (ext == ".svg") return "image/svg+xml";
    if (ext == ".png") return "image/png";
    if (ext == ".json") return "application/json";
    // A browser reads the app's manifest only as this type.
    if (ext == ".webmanifest") return "application/manifest+json";
    if (ext == ".txt" || ext == ".script") return "text/plain; charset=utf-8";
    return "application/octet-stream";
}

// The file under root that a path below /app/ names, or nothing: no ".."
// step, nothing hidden, and no link that leads out of the folder.
std::optional<fs::path> file_under(const fs::path& root, std::string_view rest) {
    if (rest.empty()) rest = "index.html";
    fs::path relative;
    std::size_t start = 0;
    while (start <= rest.size()) {
        std::size_t end = rest.find('/', start);
        if (end == std::string_view::npos) end = rest.size();
        std::string_view step = rest.substr(start, end - start);
        if (step.empty() || step.front() == '.' || step.find('\\') != std::string_view::npos ||
            step.find('\0') != std::string_view::npos)
            return std::nullopt;
        relative /= std::string(step);
        start = end + 1;
    }
    std::error_code ec;
    fs::path file = fs::canonical(root / relative, ec);
    if (ec || !fs::is_regular_file(file, ec)) return std::nullopt;
    auto [r, f] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    if (r != root.end()) return std::nullopt;
    return file;
}

std::string trimmed(std::string s) {
    s.erase(0, s.find_first_not_of(" \t"));
    s.erase(s.find_last_not_of(" \t") + 1);
    return s;
}

// gzip (or "*") is named in Accept-Encoding and not refused with q=0.
bool accepts_gzip(const httplib::Request& request) {
    std::stringstream list(request.get_header_value("Accept-Encoding"));
    std::string item;
    while (std::getline(list, item, ',')) {
        const std::size_t semicolon = item.find(';');
        const std::string coding = trimmed(item.substr(0, semicolon));
        if (coding != "gzip" && coding != "*") continue;
        if (semicolon == std::string::npos) return true;
        const std::string param = trimmed(item.substr(semicolon + 1));
        if (param.rfind("q=", 0) != 0) return true;
        return std::strtod(param.c_str() + 2, nullptr) > 0;
    }
    return false;
}

// Changes whenever the file does; per representation, so the gzip file has
// its own.
std::string etag_of(const fs::path& file, std::uintmax_t size) {
    std::error_code ec;
    auto stamp = fs::last_write_time(file, ec).time_since_epoch().count();
    std::ostringstream tag;
    tag << '"' << std::hex << size << '-' << static_cast<unsigned long long>(stamp) << '"';
    return tag.str();
}

bool matches_etag(const std::string& if_none_match, const std::string& etag) {
    if (if_none_match.empty()) return false;
    std::stringstream list(if_none_match);
    std::string item;
    while (std::getline(list, item, ',')) {
        item = trimmed(item);
        if (item.rfind("W/", 0) == 0) item.erase(0, 2);
        if (item == "*" || item == etag) return true;
    }
    return false;
}

void serve(const fs::path& root, const httplib::Request& request, httplib::Response& response) {
    std::optional<fs::path> file = file_under(root, request.matches[1].str());
    if (!file) {
        response.status = 404;
        return;
    }
    // The build leaves a gzip copy beside each big file (cmake/velunora-web.cmake).
    fs::path sent = *file;
    std::error_code ec;
    fs::path gz = file->string() + ".gz";
    const bool has_gz = fs::is_regular_file(gz, ec);
    if (has_gz && accepts_gzip(request)) {
        sent = gz;
        response.set_header("Content-Encoding", "gzip");
    }
    if (has_gz) response.set_header("Vary", "Accept-Encoding");
    const std::uintmax_t size = fs::file_size(sent, ec);
    if (ec) {
        response.status = 404;
        return;
    }
    // The names carry no hash: the browser asks again each time and is told
    // "not modified" while the file is the same.
    const std::string etag = etag_of(sent, size);
    response.set_header("ETag", etag);
    response.set_header("Cache-Control", "no-cache");
    if (matches_etag(request.get_header_value("If-None-Match"), etag)) {
        response.status = 304;
        return;
    }
    auto in = std::make_shared<std::ifstream>(sent, std::ios::binary);
    if (!*in) {
        response.status = 404;
        return;
    }
    // Of a known length, so the library sends it as it is, without a
    // compression of its own on top.
    response.set_content_provider(static_cast<std::size_t>(size), content_type_of(*file),
                                  [in](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                      char buffer[64 * 1024];
                                      in->clear();
                                      in->seekg(static_cast<std::streamoff>(offset));
                                      while (length > 0) {
                                          std::size_t n = std::min(length, sizeof buffer);
                                          if (!in->read(buffer, static_cast<std::streamsize>(n))) return false;
                                          if (!sink.write(buffer, n)) return false;
                                          offset += n;
                                          length -= n;
                                      }
                                      return true;
                                  });
}

}  // namespace

bool add_web_app_routes(httplib::Server& server, const std::string& dir) {
    std::error_code ec;
    if (dir.empty() || !fs::is_directory(dir, ec)) return false;
    fs::path root = fs::canonical(dir, ec);
    if (ec) return false;
    server.Get("/app", [](const httplib::Request&, httplib::Response& response) { response.set_redirect("/app/"); });
    // With the slash: "/app" alone reaches the redirect above, so the page's
    // relative addresses resolve under the folder.
    server.Get(R"(/app/(.*))", [root](const httplib::Request& request, httplib::Response& response) {
        serve(root, request, response);
    });
    return true;
}

std::string default_web_app_dir() {
    if (const char* dir = std::getenv("VELUNORA_WEB_APP_DIR")) return dir;
#ifdef VELUNORA_SERVER_WEB_APP_DIR
    return VELUNORA_SERVER_WEB_APP_DIR;
#else
    return {};
#endif
}
