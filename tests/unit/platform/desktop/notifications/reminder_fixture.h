#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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

    // Ways a pending set's file ends up damaged.
    enum class Dano { Basura, PaginaMala };
    // Writes a set of three reminders and damages its file; its bytes after.
    std::string Danar(Dano dano) {
        std::string path = platform::PendingSet::path_in(dir);
        {
            platform::PendingSet set(path);
            for (int id = 0; id < 3; ++id) set.put(Recordatorio(id, 3600 * (id + 1)));
        }
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        if (dano == Dano::Basura) {
            f << std::string(20000, '\x5a');
        } else {
            // The table's page, past the header page.
            f.seekp(4096 + 8);
            f << std::string(200, '\xff');
        }
        f.close();
        return Bytes(path);
    }
    static std::string Bytes(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    }
    // The damaged files kept aside, not their journals.
    std::vector<std::string> Apartados() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(dir)) {
            std::string n = e.path().filename().string();
            if (n.starts_with("notifications.db.damaged-") && !n.ends_with("-wal") && !n.ends_with("-shm"))
                out.push_back(e.path().string());
        }
        return out;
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
