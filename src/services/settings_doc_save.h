#pragma once
// A save of a settings document (a key of the app settings, the integrations, the ERP configuration)
// under the save rule: only what the person changed since their read goes onto the server's copy as it
// is now (read, merge, write), under a request key. A save whose reply was lost is settled first: the
// very request again under its key. Once it proves landed, what it carried is the person's own, so
// the next press sends only what changed since and never takes that for another person's change; once
// it proves refused, the next press goes as if it had never been sent. A document with a version is
// refused when another save came between the read and the write: the changes go again onto the copy
// the refusal carries.
#include "services/save_guard.h"

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class SettingsDocSave
{
public:
    struct Way {
        // The server's copy now.
        std::function<QCoro::Task<Json>()> read;
        // The part of a copy the screen edits, read the way the screen reads it.
        std::function<Json(const Json &fresh)> view;
        // The request for the merged part, given the copy it was merged onto; may throw ApiException to
        // refuse before anything is sent.
        std::function<Json(const Json &merged, const Json &fresh)> body;
        KeyedWrite::Sender send;
        SaveMerge::Options options = {};
    };

    struct Outcome {
        Json saved;     // the part as sent (and so as the server now holds it)
        Json reply;     // the server's answer to the last request sent
        QStringList clashes; // places another person changed too; the person's value went
        // Changes that had nowhere to go: inside a row another person removed. They were not saved.
        QStringList lost;
        bool earlierLanded = false;
    };

    explicit SettingsDocSave(QString keyPrefix);

    // `base`: the part as the person read it; `edited`: as it stands now. Throws what the calls throw;
    // an unknown outcome (outcomeUnknown) leaves the request in doubt for the next press to settle. A
    // second save while one runs is refused (statusCode -1).
    QCoro::Task<Outcome> save(Json base, Json edited, Way way);
    bool inDoubt() const { return m_key.inDoubt(); }

    // The words for a save whose outcome is unknown.
    static QString unknownText();

private:
    struct Earlier {
        Json body;   // the request as sent
        Json edited; // the person's part when it was sent: what the next press's changes are measured from
        Json saved;  // the merged part it carried
    };
    RequestKey m_key;
    std::optional<Earlier> m_earlier;
    bool m_running = false;
};
