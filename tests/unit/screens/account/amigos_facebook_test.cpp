/*
 * Runs the friends panel against a recording local server, first logged out and then logged in,
 * and checks the request it sends on starting and the invitation its button sends. Destroying the
 * panel at the end of a pass gives the next one a new component.
 */
#include "screens/account/amigos_facebook.h"

#include <gtest/gtest.h>

#include "net/entorno_red.h"
#include "platform/engine/engine.h"
#include "platform/engine/node.h"
#include "support/servidor_grabador.h"

namespace {

class Amigos : public EntornoRed {
protected:
    void SetUp() override {
        EntornoRed::SetUp();
        platform::services().settings.api_host = servidor.Base();
        tb.social.is_initialized = true;
        tb.credentials.set("FB_TOKEN", "tok-amigos");
    }
    ServidorGrabador servidor;
};

}  // namespace

TEST_F(Amigos, ElPanelLosPideSoloConCuentaEInvitaAlPulsar) {
    for (bool logueado : {false, true}) {
        tb.social.is_logged_in = logueado;
        platform::Node* panel = tb.engine.screen_root().add_child("Amigos");
        auto& amigos = panel->add<AmigosFacebook>();
        tb.step();
        Durante(std::chrono::milliseconds(50));
        // The wait before this gives a request time to arrive, so an empty list means none was
        // sent.
        auto r = servidor.A("/api/user/friends");
        ASSERT_EQ(r.size(), logueado ? 1u : 0u) << logueado;
        if (logueado) {
            EXPECT_EQ(r[0].Cabecera("Authorization"), "Bearer tok-amigos");
            EXPECT_EQ(r[0].Cabecera("Content-Type"), "application/json");
        }
        amigos.OnBtnInvitarAmigos();
        EXPECT_EQ(tb.social.calls.back(), "app_request");
        panel->destroy();
        tb.step();
    }
}
