#pragma once

#include <string>
#include <vector>

#include "catalogue/tema_meditacion.h"
#include "platform/json.h"

// The meditation catalogue: the authored asset "DataMeditaciones" overlaid
// with the last theme list the server sent. The number of themes is the
// asset's and never changes; the server's list is merged in by position.
class DataMeditaciones {
public:
    DataMeditaciones() = default;
    explicit DataMeditaciones(std::vector<TemaMeditacion> temas) : _temasMeditaciones(std::move(temas)) {}

    // Reads the asset and opens the meditations of the themes whose open
    // flag is off. A missing or unreadable asset gives an empty catalogue.
    static DataMeditaciones Cargar();

    // The themes, in display order.
    std::vector<TemaMeditacion>& temasMeditaciones() { return _temasMeditaciones; }
    const std::vector<TemaMeditacion>& temasMeditaciones() const { return _temasMeditaciones; }

    // Merges a theme list JSON text: element i into theme i, extra elements
    // ignored. It stops at the first element that cannot be merged (or at
    // once when the text is not an array): the themes before it keep their
    // new values, that theme and the ones after keep their previous values,
    // whole. Returns whether every theme was merged; never throws.
    bool Actualizar(const std::string& dataString);
    bool Actualizar(const platform::Json& data);

    // The list would merge whole: an array with an element for every theme,
    // each of which converts. Changes nothing.
    bool Convierte(const platform::Json& data) const;

private:
    std::vector<TemaMeditacion> _temasMeditaciones;
};
