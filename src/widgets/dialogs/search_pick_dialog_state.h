#pragma once
// The searchable list behind a search pick field, usable on its own. Completes with the chosen
// option's value; nothing when closed without a choice. Texts arrive display-ready (translated by
// the caller) and are shown unchanged.
//
//     const auto supplier = co_await showSearchPickDialog(m_shell, t("Tìm nhà cung cấp"), m_supplierId,
//                                                        supplierOptions, t("Nhà cung cấp"));
//     if (!ticket || !supplier) co_return;
#include "search_pick_list_model.h"
#include "ui/dialog_host.h"

#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <optional>

class AppShell;

class SearchPickDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString hint READ hint CONSTANT)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(SearchPickListModel *rows READ rows CONSTANT)
    // No option matches the query.
    Q_PROPERTY(bool noMatch READ noMatch NOTIFY noMatchChanged)
public:
    static constexpr QLatin1String kKey{"dialogs/search-pick"};

    SearchPickDialogState(QString title, QString hint, std::optional<QString> current,
                          QList<SearchPickOption> options, QObject *parent = nullptr);

    static DialogRequest<QString> request(QString title, QString hint, std::optional<QString> current,
                                          QList<SearchPickOption> options);
    // The options a query shows: all for a blank query, else those whose label matches every word.
    static QList<SearchPickOption> matching(const QList<SearchPickOption> &options, const QString &query);

    QString title() const { return m_title; }
    QString hint() const { return m_hint; }
    QString query() const { return m_query; }
    void setQuery(const QString &query);
    SearchPickListModel *rows() const { return m_rows; }
    bool noMatch() const { return m_rows->count() == 0; }

    // Ends with the value of the row (of the rows shown).
    Q_INVOKABLE void choose(int row);

signals:
    void queryChanged();
    void noMatchChanged();

private:
    QString m_title;
    QString m_hint;
    std::optional<QString> m_current;
    QList<SearchPickOption> m_options;
    QString m_query;
    SearchPickListModel *m_rows;
};

// Arguments in the order of the field that opens it: the hint, the current value, the options, the title.
QCoro::Task<std::optional<QString>> showSearchPickDialog(AppShell &shell, QString hint, std::optional<QString> current,
                                                         QList<SearchPickOption> options, QString title);
