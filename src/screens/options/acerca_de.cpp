/*
 * Writes the version into its label at start; without a label or system service, nothing changes.
 */
#include "screens/options/acerca_de.h"

#include "platform/engine/text.h"
#include "platform/services.h"
#include "platform/system.h"

void AcercaDe::start() {
    platform::System* sistema = platform::services().system;
    if (version && sistema) version->content = "Versión " + sistema->app_version();
}
