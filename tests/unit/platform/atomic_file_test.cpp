#include "platform/atomic_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "catalogue/carpeta_datos.h"

namespace {

namespace fs = std::filesystem;

std::string Leer(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class ArchivoAtomico : public ::testing::Test {
protected:
    CarpetaDatos carpeta;
    // Built from carpeta, so it must stay declared after it.
    fs::path ruta = carpeta.datos / "a.mp3";
};

// Large enough that parts of it go to the disk while it is still written.
TEST_F(ArchivoAtomico, UnArchivoGrandeLlegaEnteroYSoloConSuNombre) {
    // The temporary stream closes at the end of the statement, so the old content is on disk
    // before the atomic write begins.
    std::ofstream(ruta) << "anterior";
    platform::AtomicFile f;
    ASSERT_TRUE(f.open(ruta.string()));
    std::vector<char> trozo(1 << 20);
    for (int i = 0; i < 20; ++i) {
        std::fill(trozo.begin(), trozo.end(), char('a' + i));
        ASSERT_TRUE(f.write(trozo.data(), trozo.size()));
        EXPECT_EQ(Leer(ruta), "anterior");
    }
    EXPECT_EQ(f.size(), 20u << 20);
    ASSERT_TRUE(f.commit()) << f.error();
    const std::string todo = Leer(ruta);
    ASSERT_EQ(todo.size(), 20u << 20);
    // Byte i << 20 is the first of block i, so a lost or swapped block shows up as a wrong letter.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(todo[std::size_t(i) << 20], char('a' + i));
    EXPECT_EQ(CarpetaDatos::Nombres(carpeta.datos), std::set<std::string>{"a.mp3"});
}

TEST_F(ArchivoAtomico, UnaParteGuardadaSigueOEmpiezaDeNuevo) {
    {
        platform::AtomicFile f;
        ASSERT_TRUE(f.open(ruta.string()));
        ASSERT_TRUE(f.write("hola ", 5));
        f.keep();
    }
    // The inner scope has destroyed f by now, so this shows that keep() makes the part outlive its
    // writer.
    EXPECT_EQ(Leer(ruta.string() + ".part"), "hola ");
    platform::AtomicFile sigue;
    ASSERT_TRUE(sigue.open(ruta.string(), true));
    EXPECT_EQ(sigue.size(), 5u);
    ASSERT_TRUE(sigue.write("mundo", 5));
    ASSERT_TRUE(sigue.commit());
    EXPECT_EQ(Leer(ruta), "hola mundo");

    platform::AtomicFile otra;
    ASSERT_TRUE(otra.open(ruta.string(), true));
    ASSERT_TRUE(otra.write("x", 1));
    // Drops the "x" already written; without that the result would be "xnuevo".
    ASSERT_TRUE(otra.restart());
    ASSERT_TRUE(otra.write("nuevo", 5));
    ASSERT_TRUE(otra.commit());
    EXPECT_EQ(Leer(ruta), "nuevo");
}

TEST_F(ArchivoAtomico, LoQueNoSeConfirmaNoQueda) {
    {
        platform::AtomicFile f;
        ASSERT_TRUE(f.open(ruta.string()));
        ASSERT_TRUE(f.write("a medias", 8));
    }
    EXPECT_TRUE(CarpetaDatos::Nombres(carpeta.datos).empty());
    // A link under the part's name is never written through.
    fs::create_symlink(carpeta.caja / "fuera", ruta.string() + ".part");
    // The link points to a file that does not exist, so an open that followed it would create
    // "fuera", which the last check would notice.
    platform::AtomicFile f;
    EXPECT_FALSE(f.open(ruta.string()));
    EXPECT_FALSE(fs::exists(carpeta.caja / "fuera"));
}

// The flush before the rename is what keeps a power cut from publishing an
// empty file: a disk that fails it must fail the write, the earlier file
// left as it was and no part beside it.
std::vector<std::string> g_vistoAlSincronizar;
fs::path g_rutaSincronizada;
int SincronizarFallando(int) {
    g_vistoAlSincronizar.push_back(Leer(g_rutaSincronizada));
    errno = EIO;
    return -1;
}

TEST_F(ArchivoAtomico, UnDiscoQueNoSincronizaHaceFallarLaEscrituraYDejaElArchivoAnterior) {
    std::ofstream(ruta) << "anterior";
    g_vistoAlSincronizar.clear();
    g_rutaSincronizada = ruta;
    platform::AtomicFile::set_sync_for_testing(SincronizarFallando);
    std::string error;
    const bool escrito = platform::AtomicFile::write_whole(ruta.string(), "nuevo", 5, &error);
    platform::AtomicFile::set_sync_for_testing(nullptr);

    EXPECT_FALSE(escrito);
    EXPECT_NE(error.find("cannot flush"), std::string::npos) << error;
    // Flushed before the name changed hands, and only once: nothing was renamed.
    EXPECT_EQ(g_vistoAlSincronizar, std::vector<std::string>{"anterior"});
    EXPECT_EQ(Leer(ruta), "anterior");
    EXPECT_EQ(CarpetaDatos::Nombres(carpeta.datos), std::set<std::string>{"a.mp3"});
}

}  // namespace
