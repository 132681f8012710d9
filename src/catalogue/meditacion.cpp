#include "catalogue/meditacion.h"

#include "catalogue/conversion_json.h"
#include "platform/preference_store.h"
#include "platform/services.h"

namespace {

void GuardarBandera(const std::string& clave, bool valor) {
    platform::preferences().set_int(clave, valor ? 1 : 0);
    platform::preferences().save();
}

}  // namespace

std::string Meditacion::ClaveDesbloqueado() const { return "VLA_Meditacion_Desbloqueado" + temaID + id; }
std::string Meditacion::ClaveCompletado() const { return "VLA_Meditacion_Completado" + temaID + id; }

bool Meditacion::desbloqueado() {
    _desbloqueado = platform::preferences().get_int(ClaveDesbloqueado(), _desbloqueado ? 1 : 0) == 1;
    return _desbloqueado;
}

void Meditacion::setDesbloqueado(bool valor) {
    _desbloqueado = valor;
    GuardarBandera(ClaveDesbloqueado(), valor);
}

bool Meditacion::completado() const { return platform::preferences().get_int(ClaveCompletado(), 0) == 1; }

void Meditacion::setCompletado(bool valor) { GuardarBandera(ClaveCompletado(), valor); }

bool Meditacion::ActualizarDatos(const platform::Json& data) {
    if (!data.is_object()) return false;
    const auto id_ = data.find("id"), tema = data.find("theme_id"), nombre_ = data.find("name"),
               descripcion_ = data.find("description"), bandera = data.find("flagactive"), audio = data.find("audio");
    const auto fin = data.end();
    if (id_ == fin || tema == fin || nombre_ == fin || descripcion_ == fin || bandera == fin || audio == fin)
        return false;
    const auto flag = ConversionJson::Bandera(*bandera);
    if (!flag || !audio->is_string()) return false;

    id = ConversionJson::Texto(*id_);
    temaID = ConversionJson::Texto(*tema);
    nombre = ConversionJson::TextoONada(*nombre_);
    descripcion = ConversionJson::TextoONada(*descripcion_);
    _desbloqueado = *flag == 1;
    urlAudio = audio->get_ref<const std::string&>();
    return true;
}
