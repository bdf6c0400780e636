#pragma once
// The small prompts of the menu panel's dialogs: a station's new name, and a category's icon, name
// and place on the guests' tablet. Each ends with what was typed (the caller checks it), or nothing.
#include "ui/dialog_host.h"

#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// One text field. Ends with its text trimmed ("" included).
class MenuTextPromptDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    // A Vietnamese source text; the view translates it.
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
public:
    static constexpr QLatin1String kKey{"settings/menu-text-prompt"};

    MenuTextPromptDialogState(QString title, QString text, QObject *parent = nullptr);
    static DialogRequest<QString> request(QString title, QString text);

    QString title() const { return m_title; }
    QString text() const { return m_text; }
    Q_INVOKABLE void editText(const QString &text);
    void confirm() override;

signals:
    void textChanged();

private:
    QString m_title;
    QString m_text;
};

// A category's edit prompt. Ends with {"id", "name", "icon" (both trimmed), "hidden"}.
class MenuCategoryEditDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(QString icon READ icon NOTIFY iconChanged)
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    // "Hiện ở Tablet Self-Order": the category is not hidden from the guests' tablet.
    Q_PROPERTY(bool shownOnTablet READ shownOnTablet NOTIFY shownOnTabletChanged)
public:
    static constexpr QLatin1String kKey{"settings/menu-category-edit"};

    MenuCategoryEditDialogState(QString id, QString icon, QString name, bool hidden, QObject *parent = nullptr);
    static DialogRequest<QVariantMap> request(QString id, QString icon, QString name, bool hidden);

    QString icon() const { return m_icon; }
    QString name() const { return m_name; }
    bool shownOnTablet() const { return !m_hidden; }
    Q_INVOKABLE void editIcon(const QString &icon);
    Q_INVOKABLE void editName(const QString &name);
    Q_INVOKABLE void setShownOnTablet(bool shown);
    void confirm() override;

signals:
    void iconChanged();
    void nameChanged();
    void shownOnTabletChanged();

private:
    QString m_id;
    QString m_icon;
    QString m_name;
    bool m_hidden = false;
};
