/*
 * Builds a small content folder in the temporary directory, then checks which names reach a file
 * in it and which are refused. Data sets are asked for by bare name and pictures by path relative
 * to the folder; a refusal shows as no text or as an empty path.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/file_resources.h"
#include "platform/testing/test_backend.h"

using platform::FileResources;

namespace {

class FileResourcesTest : public ::testing::Test {
protected:
    FileResourcesTest() {
        // The process id keeps test processes running at the same time out of each other's
        // folders.
        root = std::filesystem::temp_directory_path() / ("file_resources_" + std::to_string(getpid()));
        std::filesystem::create_directories(root / "content" / "data");
        std::filesystem::create_directories(root / "content" / "img");
        std::ofstream(root / "content" / "data" / "Niveles.json") << R"({"niveles": []})";
        std::ofstream(root / "content" / "img" / "logo.svg") << "<svg/>";
        std::ofstream(root / "secret.json") << "outside";
    }
    ~FileResourcesTest() override { std::filesystem::remove_all(root); }

    std::filesystem::path root;
};

}  // namespace

TEST_F(FileResourcesTest, ReadsDataSetsAndFindsPictures) {
    FileResources res((root / "content").string());
    EXPECT_EQ(res.load_text("Niveles"), R"({"niveles": []})");
    EXPECT_FALSE(res.load_text("Nada"));
    EXPECT_EQ(res.file_path("img/logo.svg"), (root / "content" / "img" / "logo.svg").string());
    EXPECT_EQ(res.file_path("img/none.svg"), "");
    EXPECT_EQ(res.file_path("img"), "");  // a folder is not a picture
}

TEST_F(FileResourcesTest, NamesCannotLeaveTheContentFolder) {
    FileResources res((root / "content").string());
    // Data sets live in content/data, so two steps up and the added .json would land on the
    // secret.json that really exists: the guard refuses it, not a missing file.
    EXPECT_FALSE(res.load_text("../../secret"));
    EXPECT_EQ(res.file_path("../secret.json"), "");
    // Joining an absolute path to a folder with std::filesystem drops the folder, so these need
    // refusing too.
    EXPECT_EQ(res.file_path((root / "secret.json").string()), "");
    for (const char* bad : {"", "/etc/passwd", "..", "a/../../b", "img/..", "a\\..\\b"})
        EXPECT_FALSE(FileResources::safe_relative(bad)) << bad;
    // Dots inside a longer name are ordinary characters; only a whole ".." component climbs.
    for (const char* good : {"img/logo.svg", "a..b/c", "..hidden", "data/x.json"})
        EXPECT_TRUE(FileResources::safe_relative(good)) << good;
}

// The testing backend reads the content folder through the same guard.
TEST(TestBackendResources, KeepTheContentFolderGuard) {
    platform::testing::TestBackend tb;
    EXPECT_NE(tb.resources.file_path("img/splash_bg.svg"), "");
    EXPECT_EQ(tb.resources.file_path("../CMakeLists.txt"), "");
    EXPECT_FALSE(tb.resources.load_text("../server/theme"));
}
