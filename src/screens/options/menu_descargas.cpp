/*
 * Lists the themes that take up space and lets the user free it. Actualizar rebuilds everything
 * from DatosJuego: row i of `filas`, temas_[i] and tamanos_[i] then describe the same theme. A tap
 * goes through OnBtnBorrar, which uses porConfirmar_ to tell a question from a confirmed delete,
 * and after a delete rebuilds the lists.
 */
#include "screens/options/menu_descargas.h"

#include <cstdio>

#include "catalogue/tema_meditacion.h"
#include "platform/engine/engine.h"
#include "platform/engine/image.h"
#include "platform/engine/node.h"
#include "platform/engine/text.h"
#include "platform/log.h"
#include "platform/preference_store.h"
#include "platform/services.h"
#include "state/datos_juego.h"

std::string MenuDescargas::TextoTamano(std::int64_t bytes) {
    constexpr double kKB = 1024.0, kMB = kKB * 1024, kGB = kMB * 1024;
    char buf[32];
    // Below 1 MB the size rounds up to whole KB, so 1 byte reads "1 KB" and 1500 bytes "2 KB".
    // From there on it has one decimal: 1572864 bytes give "1,5 MB".
    if (bytes < std::int64_t(kMB))
        std::snprintf(buf, sizeof buf, "%lld KB", static_cast<long long>((bytes + 1023) / 1024));
    else
        std::snprintf(buf, sizeof buf, "%.1f %s", bytes < std::int64_t(kGB) ? double(bytes) / kMB : double(bytes) / kGB,
                      bytes < std::int64_t(kGB) ? "MB" : "GB");
    std::string texto = buf;
    for (char& ch : texto)
        if (ch == '.') ch = ',';
    return texto;
}

void MenuDescargas::Actualizar() {
    temas_.clear();
    tamanos_.clear();
    // The rebuild can move themes to other rows, so a pending question must not survive it: the
    // next tap would delete a theme nobody was asked about.
    porConfirmar_ = -1;
    std::int64_t total = 0;
    for (TemaMeditacion& t : DatosJuego::ObtenerTemas()) {
        const std::int64_t tamano = t.TamanoDescargado();
        total += tamano;
        if (tamano <= 0) continue;
        // Keeps the address of the theme itself, not a copy, because BorrarDescarga is later
        // called through it.
        temas_.push_back(&t);
        tamanos_.push_back(tamano);
    }
    for (int i = 0; i < kFilas; ++i) {
        FilaDescarga& f = filas[size_t(i)];
        const bool hay = i < int(temas_.size());
        if (f.fila) f.fila->set_active(hay);
        if (!hay) continue;
        if (f.titulo) f.titulo->content = temas_[size_t(i)]->titulo;
        Preguntar(i, false);
    }
    if (txtTotal) txtTotal->content = TextoTamano(total);
    if (sinDescargas) sinDescargas->set_active(temas_.empty());
    platform::engine().request_redraw();
}

void MenuDescargas::Preguntar(int fila, bool preguntar) {
    FilaDescarga& f = filas[size_t(fila)];
    if (f.tamano) {
        f.tamano->content = preguntar ? "Toca otra vez para borrar" : TextoTamano(tamanos_[size_t(fila)]);
        f.tamano->color = preguntar ? colorPregunta : colorTamano;
    }
    if (f.fondoBorrar) f.fondoBorrar->color = preguntar ? colorConfirmar : colorBorrar;
    platform::engine().request_redraw();
}

void MenuDescargas::OnBtnBorrar(int fila) {
    if (fila < 0 || fila >= int(temas_.size())) return;
    if (porConfirmar_ != fila) {
        // A first tap only asks; another row's question goes away.
        if (porConfirmar_ >= 0) Preguntar(porConfirmar_, false);
        porConfirmar_ = fila;
        Preguntar(fila, true);
        return;
    }
    // The second tap on the same row. Actualizar comes last because it empties temas_, from which
    // `tema` was taken.
    TemaMeditacion* tema = temas_[size_t(fila)];
    const std::int64_t liberado = tema->BorrarDescarga();
    platform::preferences().save();
    platform::log("Descarga borrada: " + tema->titulo + " (" + TextoTamano(liberado) + ")");
    Actualizar();
}
