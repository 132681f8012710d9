#include "catalogue/tema_meditacion.h"

#include <optional>

#include "catalogue/conversion_json.h"

bool TemaMeditacion::ActualizarDatos(const platform::Json& data) {
    if (!data.is_object()) return false;
    const auto nombre = data.find("name"), descripcion = data.find("description"), id_ = data.find("id"),
               bandera = data.find("flagactive"), audios = data.find("audios");
    const auto fin = data.end();
    if (nombre == fin || descripcion == fin || id_ == fin || bandera == fin || audios == fin) return false;
    const std::optional<std::int32_t> flag = ConversionJson::Bandera(*bandera);
    if (!flag || !audios->is_array()) return false;

    // Build everything aside first, so a bad meditation leaves the theme whole.
    std::vector<Meditacion> nuevas(audios->size());
    for (std::size_t k = 0; k < nuevas.size(); ++k)
        if (!nuevas[k].ActualizarDatos((*audios)[k])) return false;

    titulo = ConversionJson::TextoONada(*nombre);
    subtitulo = ConversionJson::TextoONada(*descripcion);
    id = ConversionJson::Texto(*id_);
    _desbloqueado = *flag == 1;
    meditaciones = std::move(nuevas);
    AplicarReglaDisponibilidad();
    return true;
}

void TemaMeditacion::DesbloquearSiguienteMeditacion(const Meditacion& pMeditacion) {
    // Copy the id first: pMeditacion may be one of our own records.
    const std::string buscado = pMeditacion.id;
    for (std::size_t i = 0; i + 1 < meditaciones.size(); ++i)
        if (meditaciones[i].id == buscado) meditaciones[i + 1].setDesbloqueado(true);
}

void TemaMeditacion::AplicarReglaDisponibilidad() {
    if (_desbloqueado) return;
    for (Meditacion& m : meditaciones) m._desbloqueado = true;
}
