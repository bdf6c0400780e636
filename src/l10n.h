#pragma once
// Run-time translation of the Vietnamese source texts.
//
// Sources stay Vietnamese; `translate` returns them in the current language: unchanged for "vi",
// otherwise a whole-text hit in the exact table, else the ordered phrase pass. The tables are data
// (qrc:/assets/i18n/<lang>/*.json, every area file of a language merged) and load on first use.
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

class L10n : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The current language: "vi", "en" or "zh".
    Q_PROPERTY(QString locale READ locale NOTIFY localeChanged)
    // Grows on every language change; bindings that read it re-evaluate.
    Q_PROPERTY(int revision READ revision NOTIFY localeChanged)
public:
    static L10n *instance();
    static L10n *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    static QString translate(const QString &source);
    static QString clean(const QString &code);
    static void setLocale(const QString &code);
    static QString locale();
    static int revision();

    // For QML: `L10n.t("...")`. A binding that calls it re-evaluates when the language changes.
    Q_INVOKABLE QString t(const QString &source) const;

    // The merged tables of one language, as loaded (for tests and the table check).
    static const QHash<QString, QString> &exactTable(const QString &lang);
    static const QList<QPair<QString, QString>> &phraseList(const QString &lang);

signals:
    void localeChanged();

private:
    // Not default-constructible from outside, so QML takes the one instance from create().
    L10n() = default;
};

inline QString t(const QString &source) { return L10n::translate(source); }
