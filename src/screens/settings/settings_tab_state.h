#pragma once
// The settings navigator: the sections, the current one ("users" at every opening) and its panel,
// the only one alive. Choosing another section closes the panel (its replies still on their way are
// dropped) and opens the new section's panel, which loads afresh; a panel holding unsaved work is
// left only when the person agrees. Crossing the width where the side rail gives way to the chip
// strip keeps the panel as it is, unsaved work included.
#include "settings_panel_state.h"
#include "settings_panels.h"

#include "ui/request_slot.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <optional>

class SettingsTabState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings screen")
    // [{key, label, description, icon}] in display order; label and description are Vietnamese
    // sources for L10n.t().
    Q_PROPERTY(QVariantList sections READ sections CONSTANT)
    Q_PROPERTY(QString currentKey READ currentKey NOTIFY currentKeyChanged)
    // The side rail (from 820 wide) rather than the chip strip.
    Q_PROPERTY(bool rail READ rail NOTIFY railChanged)
    // The current section's panel and its view; both change together.
    Q_PROPERTY(SettingsPanelState *panel READ panel NOTIFY panelChanged)
    Q_PROPERTY(QUrl panelView READ panelView NOTIFY panelChanged)
public:
    // Opens the first section's panel at once. `panels`: the panels by section (the registered ones).
    SettingsTabState(SettingsPanelContext context, SettingsPanelTable panels = SettingsPanels::registered(),
                     QObject *parent = nullptr);
    ~SettingsTabState() override;

    QVariantList sections() const;
    QString currentKey() const { return m_currentKey; }
    bool rail() const { return m_rail; }
    SettingsPanelState *panel() const { return m_panel; }
    QUrl panelView() const { return m_panelView; }

    // A rail entry or a chip: nothing for the current section or an unknown key.
    Q_INVOKABLE void select(const QString &key);
    // The width the navigator has (the view reports it).
    Q_INVOKABLE void setWidth(double width);

signals:
    void currentKeyChanged();
    void railChanged();
    void panelChanged();

private:
    void openPanel();
    void switchTo(const QString &key);
    QCoro::Task<> selectAfterAsking(QString key);

    SettingsPanelContext m_context;
    SettingsPanelTable m_panels;
    QString m_currentKey;
    bool m_rail = true;
    QPointer<SettingsPanelState> m_panel;
    QUrl m_panelView;
    bool m_asking = false;
    RequestSlot m_askSlot;
};
