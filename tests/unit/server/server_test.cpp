// The local server, run as the real binary and spoken to over loopback.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "server/server_process.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The text form the app gives an identifier: digits for a number, a string as it is.
std::string text_of(const json& value) {
    // dump() would put quotes round a string, so strings are taken out directly: the number 7 and
    // the string "7" both give 7.
    return value.is_string() ? value.get<std::string>() : value.dump();
}

// Runs the server binary with its output discarded and returns its exit code, or -1 if a signal
// ended it. There is no time limit, so it suits command lines that make the server exit by itself.
int run_binary(std::vector<std::string> args) {
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        std::vector<char*> argv{const_cast<char*>(VELUNORA_SERVER_BINARY)};
        // The pointers lead into the strings of `args`, which is this function's own copy and
        // stays alive until execv replaces the process. execv also needs the null pointer added
        // after them.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached when execv fails. _exit leaves at once, without running the exit handlers or
        // flushing the buffers the child inherited from the test program, and 127 matches none of
        // the codes expected below.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const fs::path kMedia = VELUNORA_MEDIA_DIR;
const fs::path kContent = VELUNORA_CONTENT_DIR;

// These tests share one running server through server_, started before the first and stopped after
// the last, so whatever a test posts stays for the others. The registration test counts on being
// the one place in this suite that registers a player. Tests that need other options, such as a
// server without test endpoints, start a process of their own.
class Server : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = new ServerProcess({"--port", "0", "--test-endpoints", "--content", kContent.string(),
                                     "--media", kMedia.string()});
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override { ASSERT_GT(server_->port(), 0) << "the server did not start:\n" << server_->log(); }

    // The server's own address without a closing slash, so a path that starts with one can be
    // appended, or the address cut off the front of a full one.
    static std::string base() { return "http://127.0.0.1:" + std::to_string(server_->port()); }

    static json get_json(const std::string& path, const httplib::Headers& headers = {}) {
        auto res = server_->client().Get(path, headers);
        if (!res) ADD_FAILURE() << path << ": " << httplib::to_string(res.error());
        // The function returns a value, so it cannot use a fatal assertion. A failed request is
        // recorded above and gives null, and a body that is not JSON gives a discarded value, so
        // callers check the type of what they get.
        if (!res) return json();
        EXPECT_EQ(res->status, 200) << path;
        EXPECT_EQ(res->get_header_value("Content-Type").rfind("application/json", 0), 0u) << path;
        return json::parse(res->body, nullptr, false);
    }

    static inline ServerProcess* server_ = nullptr;
};

TEST_F(Server, ThemeListFollowsTheCatalogueAssetAndPointsBackAtTheServer) {
    const json asset = json::parse(read_file(kContent / "data/DataMeditaciones.json"))["temasMeditaciones"];
    const json answer = get_json("/api/theme");
    ASSERT_TRUE(answer.is_object());
    const json& themes = answer["data"];
    ASSERT_TRUE(themes.is_array());
    // Fatal, because the loop below uses the same index in both lists.
    ASSERT_EQ(themes.size(), asset.size()) << "the lists merge by position";

    for (size_t t = 0; t < themes.size(); ++t) {
        SCOPED_TRACE("theme " + std::to_string(t));
        const json& theme = themes[t];
        // The asset keeps its ids as strings, while the server may send numbers. Comparing the
        // text forms accepts either.
        EXPECT_EQ(text_of(theme["id"]), asset[t]["id"].get<std::string>());
        EXPECT_TRUE(theme["name"].is_string() && !theme["name"].get<std::string>().empty());
        EXPECT_TRUE(theme["description"].is_string());
        EXPECT_TRUE(theme["flagactive"].is_number_integer());
        const json& audios = theme["audios"];
        ASSERT_TRUE(audios.is_array());
        ASSERT_EQ(audios.size(), asset[t]["meditaciones"].size());
        for (size_t a = 0; a < audios.size(); ++a) {
            const json& mine = asset[t]["meditaciones"][a];
            EXPECT_EQ(text_of(audios[a]["id"]), mine["id"].get<std::string>());
            EXPECT_EQ(text_of(audios[a]["theme_id"]), mine["temaID"].get<std::string>());
            for (const char* member : {"name", "description"}) EXPECT_TRUE(audios[a][member].is_string());
            EXPECT_TRUE(audios[a]["flagactive"].is_number_integer());
            // Same address as the asset's once the app prefixes its server, so a
            // sync does not make every cached file look out of date.
            EXPECT_EQ(audios[a]["audio"], base() + mine["urlAudio"].get<std::string>());
        }
    }
}

TEST_F(Server, EveryAudioAddressServesAnMp3) {
    const json themes = get_json("/api/theme")["data"];
    auto client = server_->client();
    // Counts the files fetched, so that an empty catalogue fails the test instead of passing with
    // nothing checked.
    int checked = 0;
    for (const json& theme : themes) {
        for (const json& audio : theme["audios"]) {
            const std::string address = audio["audio"];
            // The address has to begin with the server's own before that many characters are cut
            // off to leave the path.
            ASSERT_EQ(address.rfind(base(), 0), 0u) << address;
            // Three bytes are enough to recognise the ID3 tag at the front of an MP3, and they
            // spare the test from downloading the whole catalogue.
            auto res = client.Get(address.substr(base().size()), {{"Range", "bytes=0-2"}});
            ASSERT_TRUE(res) << address;
            EXPECT_EQ(res->status, 206) << address;
            EXPECT_EQ(res->get_header_value("Content-Type"), "audio/mpeg");
            EXPECT_EQ(res->body, "ID3") << address;
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);

    // One whole file, byte for byte.
    const std::string first = themes[0]["audios"][0]["audio"];
    auto whole = client.Get(first.substr(base().size()));
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->status, 200);
    EXPECT_EQ(whole->get_header_value("Content-Length"), std::to_string(whole->body.size()));
    EXPECT_EQ(whole->body, read_file(kMedia / "1_1.mp3"));
}

TEST_F(Server, LevelAndMessageListsHaveTheFormsTheAppReads) {
    const json levels = get_json("/api/level")["data"];
    const json table = json::parse(read_file(kContent / "data/DataNiveles.json"))["niveles"];
    ASSERT_TRUE(levels.is_array());
    ASSERT_EQ(levels.size(), table.size());
    for (size_t i = 0; i < levels.size(); ++i) {
        ASSERT_TRUE(levels[i]["feather"].is_number_integer()) << i;
        EXPECT_EQ(levels[i]["feather"], table[i]["numPlumasRecompenza"]) << i;
    }

    const json messages = get_json("/api/message")["data"];
    ASSERT_TRUE(messages.is_array());
    EXPECT_GE(messages.size(), 40u);
    // A set drops repeats: ids 1, 2, 2 would leave two entries against three messages, and the
    // sizes would differ at the end.
    std::set<int64_t> ids;
    for (const json& m : messages) {
        // Fatal, because reading the id as an integer on the next line would throw for a string.
        ASSERT_TRUE(m["id"].is_number_integer());
        ids.insert(m["id"].get<int64_t>());
        ASSERT_TRUE(m["message"].is_string());
        // Some are long on purpose (the app scrolls them); the content test
        // checks the lengths in UTF-16 units.
        EXPECT_FALSE(m["message"].get<std::string>().empty());
    }
    EXPECT_EQ(ids.size(), messages.size()) << "ids repeat";
}

TEST_F(Server, RangeRequestsReturnTheAskedBytes) {
    const std::string file = read_file(kMedia / "test_corta_1.mp3");
    // More than 100 bytes are needed for "bytes=100-" to have anything to return, and for the
    // subtractions in the cases not to wrap below zero.
    ASSERT_GT(file.size(), 100u);
    const std::string size = std::to_string(file.size());
    // `first` and `count` give the slice of the file expected back, and are not used for 416. An
    // end past the file is cut: with 1000 bytes, 995-1100 returns the five bytes 995 to 999. A
    // start equal to the size is already one past the last byte, so nothing can be returned.
    struct Case {
        std::string range;
        int status;
        size_t first, count;
    } cases[] = {
        {"bytes=0-9", 206, 0, 10},
        {"bytes=100-", 206, 100, file.size() - 100},
        {"bytes=-16", 206, file.size() - 16, 16},
        {"bytes=" + std::to_string(file.size() - 5) + "-" + std::to_string(file.size() + 100), 206,
         file.size() - 5, 5},
        {"bytes=" + size + "-", 416, 0, 0},
        {"bytes=" + size + "-" + std::to_string(file.size() + 10), 416, 0, 0},
    };
    auto client = server_->client();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        auto res = client.Get("/media/test_corta_1.mp3", {{"Range", c.range}});
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
        if (c.status == 416) {
            // A refused range gets a star in place of the positions, followed by the real size.
            EXPECT_EQ(res->get_header_value("Content-Range"), "bytes */" + size);
            continue;
        }
        EXPECT_EQ(res->body, file.substr(c.first, c.count));
        EXPECT_EQ(res->get_header_value("Content-Length"), std::to_string(c.count));
        // Both positions are included, hence the minus one: first 0 and count 10 give 0-9.
        EXPECT_EQ(res->get_header_value("Content-Range"), "bytes " + std::to_string(c.first) + "-" +
                                                              std::to_string(c.first + c.count - 1) + "/" + size);
    }
}

// A client keeps a part only when the answer names its version, and goes on
// from it only while the version still holds.
TEST_F(Server, MediaNamesItsVersionAndHonoursConditions) {
    const std::string file = read_file(kMedia / "test_corta_1.mp3");
    auto client = server_->client();
    auto plain = client.Get("/media/test_corta_1.mp3");
    ASSERT_TRUE(plain);
    const std::string etag = plain->get_header_value("ETag");
    const std::string date = plain->get_header_value("Last-Modified");
    ASSERT_EQ(etag.rfind('"', 0), 0u) << "a strong tag, not \"" << etag << "\"";
    ASSERT_TRUE(date.ends_with(" GMT")) << date;
    auto again = client.Get("/media/1/1.mp3");
    ASSERT_TRUE(again);
    EXPECT_NE(again->get_header_value("ETag"), etag) << "another file, another tag";

    struct Case {
        const char* name;
        httplib::Headers headers;
        int status;
        size_t first;  // of the body, for 200 and 206
    } cases[] = {
        {"If-None-Match, the tag", {{"If-None-Match", etag}}, 304, 0},
        {"If-None-Match, the weak tag", {{"If-None-Match", "W/" + etag}}, 304, 0},
        {"If-None-Match, one of a list", {{"If-None-Match", "\"otro\", " + etag}}, 304, 0},
        {"If-None-Match, any", {{"If-None-Match", "*"}}, 304, 0},
        {"If-None-Match, another tag", {{"If-None-Match", "\"otro\""}}, 200, 0},
        {"If-Range, the tag", {{"Range", "bytes=100-"}, {"If-Range", etag}}, 206, 100},
        {"If-Range, the date", {{"Range", "bytes=100-"}, {"If-Range", date}}, 206, 100},
        {"If-Range, another tag", {{"Range", "bytes=100-"}, {"If-Range", "\"otro\""}}, 200, 0},
        {"If-Range, the weak tag", {{"Range", "bytes=100-"}, {"If-Range", "W/" + etag}}, 200, 0},
        {"If-Range, another date", {{"Range", "bytes=100-"}, {"If-Range", "Mon, 01 Jan 2001 00:00:00 GMT"}}, 200, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto res = client.Get("/media/test_corta_1.mp3", c.headers);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
        EXPECT_EQ(res->get_header_value("ETag"), etag);
        if (c.status == 304) {
            EXPECT_TRUE(res->body.empty());
        } else {
            EXPECT_EQ(res->body, file.substr(c.first));
        }
    }
    // The test route offers no version unless asked, for clients that must do without.
    auto bare = client.Get("/test/media/test_corta_1.mp3?rate=1024");
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->has_header("ETag"));
    EXPECT_FALSE(bare->has_header("Last-Modified"));
}

// Every value a dialog page shows or carries in a field is escaped, so none
// can close its attribute or open an element.
TEST_F(Server, SocialPagesEscapeEveryValueTheyShow) {
    const std::string raw = "\"'<>&";
    const std::string escaped = "&quot;&#39;&lt;&gt;&amp;";
    auto encode = [](const std::string& s) {
        std::string out;
        for (unsigned char c : s) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += std::isalnum(c) ? std::string(1, char(c)) : std::string(hex);
        }
        return out;
    };
    struct Case {
        const char* path;
        std::vector<std::string> shown;  // besides redirect_uri
        std::string fixed;               // parameters the page needs as they are
    } cases[] = {
        {"/dialog/oauth", {"client_id", "state", "scope", "code_challenge"},
         "response_type=code&code_challenge_method=S256"},
        {"/dialog/share", {"client_id", "state", "href", "title", "display", "description"}, ""},
        {"/dialog/apprequests", {"client_id", "state", "message", "title", "data"}, ""},
    };
    auto client = server_->client();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string query = c.fixed.empty() ? "" : c.fixed + "&";
        query += "redirect_uri=" + encode("http://127.0.0.1:9/redirect_uri" + raw);
        for (const std::string& name : c.shown) query += "&" + name + "=" + encode(name + raw);
        auto res = client.Get(std::string(c.path) + "?" + query);
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200) << res->body;
        EXPECT_EQ(res->body.find(raw), std::string::npos) << "a value went out unescaped";
        EXPECT_NE(res->body.find("/redirect_uri" + escaped), std::string::npos) << "redirect_uri";
        for (const std::string& name : c.shown) EXPECT_NE(res->body.find(name + escaped), std::string::npos) << name;
    }
}

TEST_F(Server, MediaPathsCannotLeaveTheMediaFolder) {
    auto client = server_->client();
    // The client from ServerProcess has URL encoding turned off, so these paths are not encoded
    // again on the way. They try plain and encoded dots, encoded slashes, nested folders, a name
    // that is just an extension, an encoded zero byte and a file that does not exist.
    for (const char* path : {"/media/../CMakeCache.txt", "/media/%2e%2e/%2e%2e/etc/passwd",
                             "/media/..%2f..%2fetc%2fpasswd", "/media/1/../../x.mp3", "/media/a/b/c.mp3",
                             "/media/.mp3", "/media/test_corta_1.MP3%00.mp3", "/media/nada.mp3"}) {
        auto res = client.Get(path);
        ASSERT_TRUE(res) << path;
        EXPECT_TRUE(res->status == 400 || res->status == 404) << path << " answered " << res->status;
    }
}

TEST_F(Server, SymbolicLinksOutOfTheFolderAreRefusedAndTestRoutesNeedTheFlag) {
    const fs::path dir = fs::temp_directory_path() / ("velunora-media-" + std::to_string(getpid()));
    fs::create_directories(dir / "media");
    // An ordinary file served from the same folder is the control: it shows that the folder works,
    // so the refusal of the link next to it means something.
    fs::copy_file(kMedia / "test_corta_1.mp3", dir / "media/dentro.mp3", fs::copy_options::overwrite_existing);
    // The unnamed stream is closed at the end of this statement, so the text is on disk before the
    // server starts.
    std::ofstream(dir / "secreto.txt") << "secreto";
    // create_symlink fails if the name is taken, which could happen with a folder left by an
    // earlier run under the same process number.
    fs::remove(dir / "media/fuera.mp3");
    fs::create_symlink(dir / "secreto.txt", dir / "media/fuera.mp3");
    {
        // Started without the test endpoints flag, unlike the shared server, so the /test routes
        // below have to answer 404.
        ServerProcess plain({"--port", "0", "--content", kContent.string(), "--media", (dir / "media").string()});
        ASSERT_GT(plain.port(), 0) << plain.log();
        auto client = plain.client();
        auto inside = client.Get("/media/dentro.mp3");
        ASSERT_TRUE(inside);
        EXPECT_EQ(inside->status, 200);
        auto outside = client.Get("/media/fuera.mp3");
        ASSERT_TRUE(outside);
        EXPECT_NE(outside->status, 200);
        // The status alone is not enough: an error page must not carry the linked file's text
        // either.
        EXPECT_EQ(outside->body.find("secreto"), std::string::npos);
        for (const char* path : {"/test/echo", "/test/status/500", "/test/big?mb=1"}) {
            auto res = client.Get(path);
            ASSERT_TRUE(res);
            EXPECT_EQ(res->status, 404) << path;
        }
    }
    fs::remove_all(dir);
}

TEST_F(Server, AccountRequestsNeedABearerToken) {
    // A null pointer stands for a request without the header. A scheme with no token and a token
    // with a space in it are both refused, while the scheme's name is accepted in lower case.
    struct Case {
        const char* authorization;
        int status;
    } cases[] = {{nullptr, 401}, {"Basic dXNlcjpwYXNz", 401}, {"Bearer ", 401}, {"Bearer EAAB tok", 401},
                 {"Bearer EAABtoken123", 200}, {"bearer EAABtoken123", 200}};
    auto client = server_->client();
    for (const char* path : {"/api/user/logout", "/api/user/friends"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(path) + " with " + (c.authorization ? c.authorization : "no header"));
            httplib::Headers headers{{"Content-Type", "application/json"}};
            if (c.authorization) headers.emplace("Authorization", c.authorization);
            auto res = client.Get(path, headers);
            ASSERT_TRUE(res);
            EXPECT_EQ(res->status, c.status);
            if (c.status == 401) {
                // A 401 has to name the scheme the client should use.
                EXPECT_EQ(res->get_header_value("WWW-Authenticate"), "Bearer");
            }
        }
    }
    const json friends = get_json("/api/user/friends", {{"Authorization", "Bearer EAABtoken123"}});
    ASSERT_TRUE(friends["data"].is_array());
    EXPECT_FALSE(friends["data"].empty());
}

TEST_F(Server, RegistrationIsRecordedWithoutItsToken) {
    // An unusual text, so that finding it in the log or in the records can only mean that the
    // token was kept.
    const std::string token = "EAAB-muy-secreto-42";
    auto client = server_->client();
    const json body = {{"appversion", "0.1.0"}, {"app_id", 1}, {"tokendevice", "dispositivo-7"},
                       {"accesstoken", token}};
    auto res = client.Post("/api/user/loginfacebook", body.dump(), "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);

    // Each of these fails for its own reason: not JSON, no token, app_id given as text, an empty
    // token, and finally the accepted body under a form content type, which gives 415 instead of
    // 400.
    struct Case {
        std::string body, type;
        int status;
    } refused[] = {
        {"no es json", "application/json", 400},
        {R"({"appversion":"0.1.0","app_id":1,"tokendevice":"d"})", "application/json", 400},
        {R"({"appversion":"0.1.0","app_id":"1","tokendevice":"d","accesstoken":"t"})", "application/json", 400},
        {R"({"appversion":"0.1.0","app_id":1,"tokendevice":"d","accesstoken":""})", "application/json", 400},
        {body.dump(), "application/x-www-form-urlencoded", 415},
    };
    for (const Case& c : refused) {
        auto bad = client.Post("/api/user/loginfacebook", c.body, c.type);
        ASSERT_TRUE(bad);
        EXPECT_EQ(bad->status, c.status) << c.body;
    }

    const json recorded = get_json("/test/registrations");
    // One record means that the five refused requests left none. Another test in this suite that
    // registered a player would break this count.
    ASSERT_EQ(recorded["data"].size(), 1u);
    EXPECT_EQ(recorded["data"][0]["app_id"], 1);
    EXPECT_EQ(recorded["data"][0]["appversion"], "0.1.0");
    EXPECT_EQ(recorded.dump().find(token), std::string::npos);
    // The body refused with 415 holds the token too, so this covers the log of a refusal as well
    // as that of the accepted request.
    EXPECT_EQ(server_->log().find(token), std::string::npos) << "the token reached the log";
}

TEST_F(Server, AudioAddressesUseAPlainHostHeaderOnly) {
    // A name or a bracketed IPv6 address with a port is used as it was sent. A host with a slash,
    // a quote or an at sign is ignored, and the links fall back to the server's own address.
    struct Case {
        const char* host;
        std::string expected_prefix;
    } cases[] = {
        {"example.org:9000", "http://example.org:9000/media/"},
        {"[::1]:8080", "http://[::1]:8080/media/"},
        {"evil.org/x?", base() + "/media/"},
        {"a\"b", base() + "/media/"},
        {"user@evil.org", base() + "/media/"},
    };
    for (const Case& c : cases) {
        const json themes = get_json("/api/theme", {{"Host", c.host}})["data"];
        ASSERT_FALSE(themes.empty());
        const std::string audio = themes[0]["audios"][0]["audio"];
        EXPECT_EQ(audio.rfind(c.expected_prefix, 0), 0u) << c.host << " gave " << audio;
    }
}

// One connection carries an app's whole sync and more; the theme list is
// made once per address, so each answer must still name the address asked,
// also past the number of addresses kept.
TEST_F(Server, OneConnectionCarriesManyRequestsEachAnsweredForItsOwnHost) {
    RawConnection connection(server_->port());
    ASSERT_TRUE(connection.connected());
    std::string pending;
    auto next_answer = [&]() -> std::string {
        // Until the head and as many body bytes as it declares are in.
        for (;;) {
            const size_t head_end = pending.find("\r\n\r\n");
            if (head_end != std::string::npos) {
                const size_t at = pending.find("Content-Length: ");
                if (at != std::string::npos && at < head_end) {
                    const size_t length = std::stoul(pending.substr(at + 16));
                    if (pending.size() >= head_end + 4 + length) {
                        std::string answer = pending.substr(0, head_end + 4 + length);
                        pending.erase(0, answer.size());
                        return answer;
                    }
                }
            }
            const std::string more = connection.receive(std::chrono::seconds(5), 1);
            if (more.empty()) return pending;
            pending += more;
        }
    };
    for (int i = 0; i < 120; ++i) {
        const std::string host = "host" + std::to_string(i % 20) + ".example:9000";
        const char* path = i % 3 == 0 ? "/api/theme" : i % 3 == 1 ? "/api/level" : "/api/message";
        ASSERT_TRUE(connection.send(std::string("GET ") + path + " HTTP/1.1\r\nHost: " + host + "\r\n\r\n"))
            << "request " << i;
        const std::string answer = next_answer();
        ASSERT_EQ(RawConnection::status_of(answer), 200) << "request " << i << ": " << answer.substr(0, 200);
        const json body = json::parse(answer.substr(answer.find("\r\n\r\n") + 4));
        ASSERT_EQ(body["status"], "ok");
        ASSERT_FALSE(body["data"].empty());
        if (i % 3 == 0) {
            const std::string audio = body["data"][0]["audios"][0]["audio"];
            EXPECT_EQ(audio.rfind("http://" + host + "/media/", 0), 0u) << audio;
        }
    }
}

// A download watched as it arrives: the status once the headers are in, the bytes as they come.
struct Watched {
    httplib::Error error = httplib::Error::Success;
    int status = 0;
    std::string declared_length;
    size_t received = 0;
};

// Both callbacks run while Get is still working, so the status, the declared length and the byte
// count survive a transfer that breaks off, when the result holds an error and no response.
// Returning true lets the download go on.
Watched watch(httplib::Client& client, const std::string& path) {
    Watched w;
    auto res = client.Get(
        path,
        [&](const httplib::Response& r) {
            w.status = r.status;
            w.declared_length = r.get_header_value("Content-Length");
            return true;
        },
        [&](const char*, size_t n) {
            w.received += n;
            return true;
        });
    w.error = res.error();
    return w;
}

TEST_F(Server, TestDownloadsMisbehaveAsAsked) {
    const size_t size = fs::file_size(kMedia / "test_corta_1.mp3");
    auto client = server_->client();

    const Watched truncated = watch(client, "/test/media/test_corta_1.mp3?truncate=1000");
    EXPECT_EQ(truncated.status, 200);
    // The full size is declared but 1000 bytes come, which is how the client can tell that the
    // download was cut short.
    EXPECT_EQ(truncated.declared_length, std::to_string(size));
    EXPECT_EQ(truncated.received, 1000u);
    EXPECT_NE(truncated.error, httplib::Error::Success);

    const Watched reset = watch(client, "/test/big?mb=4&reset=1");
    EXPECT_EQ(reset.status, 200);
    EXPECT_EQ(reset.declared_length, std::to_string(4 * 1024 * 1024));
    // An upper bound and not an exact count, since bytes still on their way when a connection is
    // reset may be lost.
    EXPECT_LE(reset.received, 2u * 1024 * 1024);
    EXPECT_NE(reset.error, httplib::Error::Success);

    auto impatient = server_->client();
    // One second of patience against a stall of 30. The ordinary client waits ten, which is why
    // the one-second stall further down ends well with it.
    impatient.set_read_timeout(1, 0);
    const Watched stalled = watch(impatient, "/test/media/test_corta_1.mp3?stall=30");
    EXPECT_EQ(stalled.status, 200) << "headers come before the stall";
    EXPECT_EQ(stalled.received, 0u);
    EXPECT_EQ(stalled.error, httplib::Error::Read);

    const Watched whole = watch(client, "/test/media/test_corta_1.mp3?stall=1");
    EXPECT_EQ(whole.error, httplib::Error::Success);
    EXPECT_EQ(whole.received, size) << "a stall that ends lets the body through";

    auto bad = client.Get("/test/media/test_corta_1.mp3?stall=forever");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->status, 400);
}

TEST_F(Server, BigDownloadIsDeterministicAndRangeable) {
    auto client = server_->client();
    auto res = client.Get("/test/big?mb=2");
    ASSERT_TRUE(res);
    // Fatal, because the substr at the end would throw if the body were shorter than its starting
    // position.
    ASSERT_EQ(res->body.size(), 2u * 1024 * 1024);
    // i * 131 alone repeats every 256 bytes, so i / 4096 is added to make neighbouring blocks
    // differ: byte 0 is 0 and byte 4096 is 1. Blocks sent twice or out of order then show up.
    auto byte = [](uint64_t i) { return static_cast<char>((i * 131 + i / 4096) & 0xff); };
    size_t wrong = 0;
    // Mismatches are added up and checked once, since a check on each byte could print two million
    // failures.
    for (size_t i = 0; i < res->body.size(); ++i) wrong += res->body[i] != byte(i);
    EXPECT_EQ(wrong, 0u);

    // These ten bytes lie across the 1 MiB mark at 1048576, six before it and four from it on.
    auto part = client.Get("/test/big?mb=2", {{"Range", "bytes=1048570-1048579"}});
    ASSERT_TRUE(part);
    EXPECT_EQ(part->status, 206);
    EXPECT_EQ(part->body, res->body.substr(1048570, 10));
}

TEST_F(Server, StatusAndEchoEndpoints) {
    auto client = server_->client();
    // The 302 comes back as it is because httplib does not follow redirects unless told to.
    for (int code : {200, 201, 302, 404, 500, 503}) {
        auto res = client.Get("/test/status/" + std::to_string(code));
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, code);
    }

    const std::string body = "{\"nombre\":\"María José\"}";
    auto res = client.Post("/test/echo?a=1&b=2", {{"X-Prueba", "sí"}, {"Authorization", "Bearer t"}}, body,
                           "application/json");
    ASSERT_TRUE(res);
    const json echo = json::parse(res->body);
    EXPECT_EQ(echo["method"], "POST");
    EXPECT_EQ(echo["path"], "/test/echo");
    EXPECT_EQ(echo["query"], json({{"a", "1"}, {"b", "2"}}));
    EXPECT_EQ(echo["headers"]["Content-Type"], "application/json");
    EXPECT_EQ(echo["headers"]["X-Prueba"], "sí");
    // REMOTE_ADDR is a name that httplib's server can add to the request headers by itself. The
    // echo has to leave it out, as the client did not send it.
    EXPECT_FALSE(echo["headers"].contains("REMOTE_ADDR"));
    EXPECT_EQ(echo["body"], body);
    // The length is in bytes: the text has 23 characters, but the two accented letters take two
    // bytes each in UTF-8, which makes 25.
    EXPECT_EQ(echo["body_length"], body.size());
}

TEST_F(Server, ASecondServerCannotShareABusyPort) {
    // run_binary waits for the exit, so a second server that managed to share the port would keep
    // running and hang the test instead of failing it.
    EXPECT_EQ(run_binary({"--port", std::to_string(server_->port()), "--content", kContent.string()}), 1);
}

TEST(ServerCommandLine, ExitCodes) {
    struct Case {
        std::vector<std::string> args;
        int code;
    } cases[] = {
        {{"--help"}, 0},
        {{"--bogus"}, 2},
        {{"--port", "70000"}, 2},
        {{"--port"}, 2},
        {{"--registration-limit", "0"}, 2},
        {{"--registration-window", "x"}, 2},
        {{"--max-registrations", "-1"}, 2},
        {{"--media-rate", "-1"}, 2},
        {{"--media-rate"}, 2},
        {{"--port", "0", "--content", "/nonexistent-velunora"}, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run_binary(c.args), c.code) << (c.args.empty() ? "" : c.args[0]);
    }
}

}  // namespace
