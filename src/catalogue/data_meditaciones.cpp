#include "catalogue/data_meditaciones.h"

#include "platform/log.h"
#include "platform/resources.h"
#include "platform/services.h"

DataMeditaciones DataMeditaciones::Cargar() {
    DataMeditaciones d;
    auto* res = platform::services().resources;
    d.desdeAsset = res && res->load_text("DataMeditaciones").has_value();
    platform::log("Catálogo de meditaciones cargado");
    return d;
}
