#pragma once
// The prompts of the picture-book and catalogue editors: the flip-book import (a link and a name) and
// a catalogue device's name. Each ends with what was typed, trimmed, or with nothing.
#include "ui/dialog_host.h"

#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// "Import PubHTML5": ends with {"url", "title"}, both trimmed.
class BookImportDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(QString url READ url NOTIFY urlChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
public:
    static constexpr QLatin1String kKey{"book-menus/import"};

    explicit BookImportDialogState(QString title, QObject *parent = nullptr);
    static DialogRequest<QVariantMap> request(QString title);

    QString url() const { return m_url; }
    QString title() const { return m_title; }
    Q_INVOKABLE void editUrl(const QString &url);
    Q_INVOKABLE void editTitle(const QString &title);
    void confirm() override;

signals:
    void urlChanged();
    void titleChanged();

private:
    QString m_url;
    QString m_title;
};

// "Đặt tên thiết bị": ends with the name trimmed ("" included).
class CatalogueDeviceNameDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
public:
    static constexpr QLatin1String kKey{"book-menus/device-name"};

    explicit CatalogueDeviceNameDialogState(QString name, QObject *parent = nullptr);
    static DialogRequest<QString> request(QString name);

    QString name() const { return m_name; }
    Q_INVOKABLE void editName(const QString &name);
    void confirm() override;

signals:
    void nameChanged();

private:
    QString m_name;
};
