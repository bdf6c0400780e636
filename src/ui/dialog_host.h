#pragma once
// Dialogs that complete with a value, awaited from a state:
//
//     const auto pin = co_await m_shell.dialogs().ask(ManagerPinDialogState::request(reason));
//     if (!ticket || !pin) co_return;
//
// A request names the dialog's registry entry (its view) and makes its state. The answer is nothing
// when the dialog was cancelled or dismissed, could not be shown, or its host went away meanwhile.
#include "ui/dialog_state.h"
#include "utils/log_categories.h"

#include <QString>
#include <QVariant>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

template<typename T>
struct DialogRequest {
    QString key;                               // registry key of the dialog's view
    std::function<DialogState *()> makeState;  // the host owns what it returns
};

class DialogHost
{
public:
    virtual ~DialogHost() = default;

    template<typename T>
    QCoro::Task<std::optional<T>> ask(DialogRequest<T> request)
    {
        auto shown = show(std::move(request.key), std::move(request.makeState));
        const std::optional<QVariant> result = co_await shown;
        if (!result)
            co_return std::nullopt;
        std::optional<T> value = valueOf<T>(*result);
        co_return value;
    }

    // The result as T: the same type, or a value that converts to it; nothing (and a log line) otherwise.
    template<typename T>
    static std::optional<T> valueOf(const QVariant &result)
    {
        if constexpr (std::is_same_v<T, QVariant>) {
            return result;
        } else {
            if (result.metaType() == QMetaType::fromType<T>())
                return result.value<T>();
            QVariant converted = result;
            if (converted.convert(QMetaType::fromType<T>()))
                return converted.value<T>();
            qCWarning(lcUi) << "dialog result of an unexpected type:" << result.metaType().name();
            return std::nullopt;
        }
    }

protected:
    // Shows the dialog and completes with its result; nothing as above.
    virtual QCoro::Task<std::optional<QVariant>> show(QString key, std::function<DialogState *()> makeState) = 0;
};
