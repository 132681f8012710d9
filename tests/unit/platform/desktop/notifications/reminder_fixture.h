/*
 * Helpers that change something outside themselves on construction and undo it on destruction: a
 * temporary directory on disk and the process's TZ variable. Neither can be copied, since a copy
 * would undo the same change a second time. TZ is shared by the whole process, so nested zone
 * objects must end in reverse order, as block scope makes them do.
 */
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "platform/desktop/notifications/local_time.h"
#include "platform/desktop/notifications/pending_set.h"

// A fresh data folder, removed afterwards, and reminders to put in it.
class CarpetaRecordatorios {
public:
    CarpetaRecordatorios() {
        std::string t = (std::filesystem::temp_directory_path() / "velunora-reminders-XXXXXX").string();
        // mkdtemp fills in the X's within t's own buffer, so dir is copied from t only afterwards.
        if (!mkdtemp(t.data())) ADD_FAILURE() << "mkdtemp";
        dir = t;
    }
    ~CarpetaRecordatorios() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    CarpetaRecordatorios(const CarpetaRecordatorios&) = delete;
    CarpetaRecordatorios& operator=(const CarpetaRecordatorios&) = delete;

    // A reminder due `seconds` from now (negative: in the past).
    static platform::PendingNotification Recordatorio(int id, long seconds, const std::string& title = "¡Es tiempo de meditar!") {
        platform::PendingNotification p;
        p.notification = {id, "zivov_custom_sound_channel_id", title, "Tus Ángeles esperan por ti.",
                          platform::instant_to_local(std::time(nullptr) + seconds), "notification_alert", ""};
        p.urgency = 1;
        p.icon_file = "/iconos/velunora.svg";
        p.sound_file = "/sonidos/notification_alert.ogg";
        return p;
    }

    std::string dir;
};

// Sets TZ for the object's lifetime.
class ZonaHoraria {
public:
    explicit ZonaHoraria(const char* zone) {
        // Copied before setenv, which may invalidate the pointer that getenv returned.
        if (const char* old = getenv("TZ")) previous_ = old, had_ = true;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ZonaHoraria() {
        // A TZ that was set but empty is put back as empty, not removed.
        if (had_)
            setenv("TZ", previous_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ZonaHoraria(const ZonaHoraria&) = delete;
    ZonaHoraria& operator=(const ZonaHoraria&) = delete;

private:
    std::string previous_;
    bool had_ = false;
};
