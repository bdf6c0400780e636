#pragma once
// A dialog host for state tests: it makes each dialog's state (no view), records the request, and
// answers it as scripted: with a value, with nothing, or by driving the state's own commands. A request
// with no script left is answered with nothing. Like the real host it answers from the event loop.
//
//     auto dialogs = std::make_unique<ScriptedDialogHost>();
//     ScriptedDialogHost &scripted = *dialogs;
//     shell.setDialogHost(std::move(dialogs));
//     scripted.answer(ConfirmDialogState::kKey, true);
#include "ui/dialog_host.h"

#include <QList>
#include <QMetaProperty>
#include <QVariantMap>
#include <qcoro/qcorotimer.h>

#include <chrono>
#include <functional>
#include <memory>

class ScriptedDialogHost : public DialogHost
{
public:
    struct Asked {
        QString key;
        QVariantMap state; // the state's properties when it was asked
    };

    // The next request for `key` runs `act` on the dialog's state; the dialog ends as the state ends it
    // (nothing when `act` leaves it open).
    void script(const QString &key, std::function<void(DialogState &)> act) { m_scripts.append({key, std::move(act)}); }
    void answer(const QString &key, const QVariant &value)
    {
        script(key, [value](DialogState &state) { state.finish(value); });
    }
    void dismiss(const QString &key)
    {
        script(key, [](DialogState &state) { state.cancel(); });
    }

    QList<Asked> asked;

protected:
    QCoro::Task<std::optional<QVariant>> show(QString key, std::function<DialogState *()> makeState) override
    {
        std::unique_ptr<DialogState> state(makeState ? makeState() : nullptr);
        if (!state)
            co_return std::nullopt;
        // No braced lists and no temporaries in co_await operands here: g++ 12 mishandles them.
        Asked record;
        record.key = key;
        record.state = propertiesOf(*state);
        asked.append(record);
        std::function<void(DialogState &)> act;
        for (qsizetype i = 0; i < m_scripts.size(); ++i) {
            if (m_scripts[i].key == key) {
                act = m_scripts.takeAt(i).act;
                break;
            }
        }
        auto tick = QCoro::sleepFor(std::chrono::milliseconds(0));
        co_await tick;
        std::optional<QVariant> result;
        QObject::connect(state.get(), &DialogState::finished, [&result](const QVariant &value) {
            if (value.isValid())
                result = value;
        });
        if (act)
            act(*state);
        co_return result;
    }

private:
    struct Script {
        QString key;
        std::function<void(DialogState &)> act;
    };
    static QVariantMap propertiesOf(const QObject &object)
    {
        QVariantMap out;
        const QMetaObject *meta = object.metaObject();
        for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i)
            out.insert(QString::fromLatin1(meta->property(i).name()), meta->property(i).read(&object));
        return out;
    }
    QList<Script> m_scripts;
};
