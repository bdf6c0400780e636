#pragma once
// The options of one dish: independent toggles by name, a note, "Thêm món" and "Hủy". "Thêm món"
// puts the dish with the ticked options into the cart and saves the order; the dialog closes with
// true once saved. After a failed save the dialog stays open with the line left unsaved in the cart,
// and pressing "Thêm món" again saves that line instead of adding the dish once more.
#include "models/pos_models.h"
#include "providers/pos_provider.h"
#include "ui/dialog_host.h"

#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

class MenuOptionDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(QString title READ title CONSTANT)
    // One entry per option of the dish: {"name", "priceText", "ticked"}.
    Q_PROPERTY(QVariantList options READ options NOTIFY optionsChanged)
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY noteChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString noteHint READ noteHint NOTIFY textsChanged)
    Q_PROPERTY(QString addLabel READ addLabel NOTIFY textsChanged)
    Q_PROPERTY(QString cancelLabel READ cancelLabel NOTIFY textsChanged)
public:
    static constexpr QLatin1String kKey{"menu-picker/options"};
    // Saves the order; false after it showed why it could not.
    using Save = std::function<QCoro::Task<bool>()>;

    MenuOptionDialogState(PosProvider &pos, MenuItem item, Save save, QObject *parent = nullptr);

    static DialogRequest<bool> request(PosProvider &pos, MenuItem item, Save save);

    QString title() const { return m_item.name; }
    QVariantList options() const;
    QString note() const { return m_note; }
    void setNote(const QString &note);
    bool busy() const { return m_busy; }
    QString noteHint() const;
    QString addLabel() const;
    QString cancelLabel() const;

    // The options ticked, in the order they were ticked.
    const QList<Modifier> &chosen() const { return m_chosen; }
    Q_INVOKABLE bool isTicked(int index) const;
    // Ticks the option, or unticks every chosen option of its name.
    Q_INVOKABLE void toggle(int index);
    // "Thêm món".
    Q_INVOKABLE void confirm() override;
    QCoro::Task<> add();

signals:
    void optionsChanged();
    void noteChanged();
    void busyChanged();
    void textsChanged();

private:
    void setBusy(bool busy);

    PosProvider &m_pos;
    MenuItem m_item;
    Save m_save;
    QList<Modifier> m_chosen;
    QString m_note;
    bool m_busy = false;
    // The line the last press added and what it was added with: a retry saves it, a changed choice
    // takes that unit back first.
    CartItemPtr m_added;
    QStringList m_addedNames;
    QString m_addedNote;
};
