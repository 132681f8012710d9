/*
 * Copies the comparable fields of a theme and its meditations into plain strings, flags and
 * tuples, so a test can hold a state from before a merge and compare it by value with the one
 * after.
 */
#pragma once

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "catalogue/tema_meditacion.h"

// Every value of a theme that a merge may change (or must not), comparable.
struct FotoTema {
    using FotoMeditacion = std::tuple<std::string, std::string, std::string, std::string, std::string, bool>;

    explicit FotoTema(const TemaMeditacion& t)
        : titulo(t.titulo),
          subtitulo(t.subtitulo),
          previewSubtitulo(t.previewSubtitulo),
          id(t.id),
          preview(t.preview.resource),
          fondo(t.fondo.resource),
          desbloqueado(t._desbloqueado) {
        // The tuples keep the theme's order, so the same meditations in another order compare as
        // different.
        for (const Meditacion& m : t.meditaciones)
            meditaciones.emplace_back(m.nombre, m.descripcion, m.id, m.temaID, m.urlAudio, m._desbloqueado);
    }

    std::string titulo, subtitulo, previewSubtitulo, id, preview, fondo;
    bool desbloqueado;
    std::vector<FotoMeditacion> meditaciones;

    friend bool operator==(const FotoTema&, const FotoTema&) = default;
    friend std::ostream& operator<<(std::ostream& os, const FotoTema& f) {
        return os << "tema " << f.id << " \"" << f.titulo << "\" con " << f.meditaciones.size() << " meditaciones";
    }
};

// The range constructor builds each element directly, which is why the explicit FotoTema
// constructor is accepted here.
inline std::vector<FotoTema> Fotos(const std::vector<TemaMeditacion>& temas) { return {temas.begin(), temas.end()}; }
