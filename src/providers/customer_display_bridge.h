#pragma once
// The display process's end of the loopback bridge: the content and playlist last received from the
// main process, and the server that receives them.
#include "models/customer_display_models.h"

#include <QByteArray>
#include <QObject>

class CustomerDisplayBridge : public QObject
{
    Q_OBJECT
public:
    static CustomerDisplayBridge &instance();
    CustomerDisplayBridge() = default;

    // The idle content and the default playlist until the first update.
    const CustomerDisplayData &data() const { return m_data; }
    const CustomerAdConfig &ads() const { return m_ads; }

    // Reads an /update body: a UTF-8 JSON object whose "data" (missing or null: the idle content) is
    // the new content and whose "ads", when an object, the new playlist. Throws DisplayBridgeBadRequest
    // and keeps everything when the body cannot be used; otherwise keeps both and emits changed().
    void applyUpdate(const QByteArray &body);

    // Serves the bridge in this process with the token and port that the parent put in the
    // environment (the token is then removed from it). False without a token or when the port
    // cannot be bound; the process then shows nothing and ends.
    static bool start();
    // Closes this process's bridge (tests).
    static void stop();

signals:
    void changed();

private:
    CustomerDisplayData m_data;
    CustomerAdConfig m_ads;
};
