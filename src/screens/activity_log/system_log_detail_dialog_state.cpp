/*
 * Backs the dialog for one system log row: it reads the row's texts for display and can mark the
 * row resolved. Most texts are read from the shared JSON row on each call, while the labelled
 * lines are stored and must be rebuilt after a language change or a change to the row. A resolve
 * writes its outcome into that shared row, runs the callback, and only then touches the dialog,
 * which may be gone by that time.
 */
#include "system_log_detail_dialog_state.h"

#include "api_client.h"
#include "l10n.h"
#include "services/api/database_api.h"
#include "services/launch.h"
#include "ui/app_shell.h"
#include "ui/language.h"
#include "utils/json_read.h"

#include <QClipboard>
#include <QDateTime>
#include <QPointer>
#include <QGuiApplication>

namespace R = ActivityLogRules;

// A null row is replaced by an empty object, so the getters can dereference m_row without a check.
SystemLogDetailDialogState::SystemLogDetailDialogState(ApiServiceDatabaseApi &api, AppShell &shell,
                                                       std::shared_ptr<Json> row, bool resolved,
                                                       std::function<void()> onResolved, QObject *parent)
    : DialogState(parent),
      m_api(api),
      m_shell(shell),
      m_row(row ? std::move(row) : std::make_shared<Json>(Json::object())),
      m_onResolved(std::move(onResolved)),
      m_resolved(resolved)
{
    onLanguageChanged(this, [this] { rebuildLines(); });
    rebuildLines();
}

DialogRequest<bool> SystemLogDetailDialogState::request(ApiServiceDatabaseApi &api, AppShell &shell,
                                                        std::shared_ptr<Json> row, bool resolved,
                                                        std::function<void()> onResolved)
{
    // The row and callback are captured by value, but api and shell by reference, so both must
    // outlive the request.
    return {QString(kKey), [&api, &shell, row, resolved, onResolved]() -> DialogState * {
                return new SystemLogDetailDialogState(api, shell, row, resolved, onResolved);
            }};
}

QString SystemLogDetailDialogState::levelText() const { return R::textOf(at(*m_row, "level")).toUpper(); }
QColor SystemLogDetailDialogState::levelColor() const { return R::levelColor(R::textOf(at(*m_row, "level"))); }
bool SystemLogDetailDialogState::levelFilled() const { return R::isErrorLevel(R::textOf(at(*m_row, "level"))); }
QString SystemLogDetailDialogState::sourceText() const { return R::sourceLabel(R::textOf(at(*m_row, "source"))); }
QString SystemLogDetailDialogState::title() const { return R::textOf(at(*m_row, "title")); }
QString SystemLogDetailDialogState::message() const { return R::textOf(at(*m_row, "message")); }

QString SystemLogDetailDialogState::extraJson() const
{
    const QString extra = R::textOf(at(*m_row, "extra_json"));
    return extra.isEmpty() ? QString() : R::prettyJson(extra);
}

QString SystemLogDetailDialogState::stack() const { return R::textOf(at(*m_row, "stack_trace")); }

void SystemLogDetailDialogState::rebuildLines()
{
    m_lines.clear();
    for (const R::Line &line : R::systemFieldLines(*m_row))
        m_lines.append(QVariantMap{{QStringLiteral("label"), line.label}, {QStringLiteral("value"), line.value}});
    emit contentChanged();
}

void SystemLogDetailDialogState::markResolved()
{
    // Stops a second request while one is running or after one succeeded; resolveTask itself does
    // not check.
    if (!m_busy && !m_resolved)
        launch(resolveTask());
}

QCoro::Task<> SystemLogDetailDialogState::resolveTask()
{
    // The row and its report outlive the dialog: a resolve that the server carried out marks the row
    // even when the person closed the dialog before the answer came.
    const QPointer<SystemLogDetailDialogState> self(this);
    // These locals live in the coroutine frame. After the await, members may be read only once
    // self has been checked.
    const std::shared_ptr<Json> row = m_row;
    const std::function<void()> onResolved = m_onResolved;
    ApiServiceDatabaseApi &api = m_api;
    AppShell &shell = m_shell;
    m_busy = true;
    emit busyChanged();
    try {
        const Json answer = co_await api.resolveSystemLog(R::textOf(at(*row, "id")));
        (*row)["is_resolved"] = 1;
        (*row)["resolved_at"] = sstr(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
        // Without a count in the answer, the row keeps the resolved_count it had.
        if (!R::textOf(at(answer, "resolved")).isEmpty())
            (*row)["resolved_count"] = at(answer, "resolved");
        // Runs after the row is updated, so the callback can read the new values, and before the
        // self check, so a closed dialog still reports.
        if (onResolved)
            onResolved();
        if (!self)
            co_return;
        m_resolved = true;
        rebuildLines();
    } catch (const ApiException &e) {
        if (!self)
            co_return;
        // Drops the 11-character prefix: "Exception: timeout" is shown as "timeout".
        QString text = e.message;
        if (text.startsWith(QLatin1String("Exception: ")))
            text.remove(0, 11);
        shell.messenger().toast(text, true);
    }
    // Reached after success and failure alike; after a failure m_resolved is still false, so
    // markResolved can try again.
    m_busy = false;
    emit busyChanged();
    emit resolveFinished();
}

QString SystemLogDetailDialogState::rowJson() const
{
    // The replace handler turns invalid UTF-8 into U+FFFD, where the default would throw.
    return qstr(m_row->dump(2, ' ', false, Json::error_handler_t::replace));
}

void SystemLogDetailDialogState::copyJson()
{
    if (auto *clipboard = QGuiApplication::clipboard())
        clipboard->setText(rowJson());
    m_shell.messenger().toast(t(QStringLiteral("Đã copy JSON của dòng nhật ký")));
}

// The result is also true when the row was already resolved on opening.
void SystemLogDetailDialogState::close() { finish(m_resolved); }
