#pragma once
// The tables section: the floor plan view (the editor with the save control for its places) and the
// list view (every table as a card, grouped by zone name), the table sheet for a new or an edited
// table, and deleting a table. Every change asks for a manager PIN; the server checks it.
#include "floor_plan_editor_state.h"
#include "screens/settings/settings_panel_state.h"
#include "table_group_list_model.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

class ApiService;
class AppShell;

class TablesPanelState : public SettingsPanelState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings navigator")
    // "plan" or "list".
    Q_PROPERTY(QString viewKey READ viewKey NOTIFY viewKeyChanged)
    // The plan's editor; null in the list view.
    Q_PROPERTY(FloorPlanEditorState *editor READ editor NOTIFY viewKeyChanged)
    Q_PROPERTY(TableGroupListModel *groups READ groups CONSTANT)
    Q_PROPERTY(bool hasTables READ hasTables NOTIFY tablesChanged)
    // The editor holds moves not saved yet: "Lưu *" and enabled.
    Q_PROPERTY(bool planDirty READ planDirty NOTIFY planDirtyChanged)
    // From the press of the save control until its request ends (its PIN prompt included).
    Q_PROPERTY(bool savingPlan READ savingPlan NOTIFY savingPlanChanged)
public:
    TablesPanelState(ApiService &api, AppShell &shell, QObject *parent = nullptr);

    QString viewKey() const { return m_viewKey; }
    FloorPlanEditorState *editor() const { return m_editor; }
    TableGroupListModel *groups() const { return m_groups; }
    bool hasTables() const { return !m_tables.isEmpty(); }
    bool planDirty() const { return m_planDirty; }
    bool savingPlan() const { return m_savingPlan; }
    const QList<Json> &tables() const { return m_tables; }

    Q_INVOKABLE void showView(const QString &key);
    bool hasUnsavedWork() const override;
    Q_INVOKABLE void savePlan();
    Q_INVOKABLE void addTable();
    Q_INVOKABLE void editTable(const QString &tableId);
    Q_INVOKABLE void deleteTable(const QString &tableId);

signals:
    void viewKeyChanged();
    void tablesChanged();
    void planDirtyChanged();
    void savingPlanChanged();

protected:
    QCoro::Task<> load() override;

private:
    QCoro::Task<> savePlanWithPin();
    QCoro::Task<> showListAfterAsking();
    void switchView(const QString &key);
    QCoro::Task<> openForm(std::optional<Json> table);
    QCoro::Task<> removeTable(Json table);
    void makeEditor();
    // After a table was created, changed or deleted: the list, and the plan unless it holds moves
    // not yet saved (reading it again would drop them).
    void reloadTables();
    void setPlanDirty(bool dirty);
    void setSavingPlan(bool saving);
    std::optional<Json> tableById(const QString &tableId) const;

    ApiService &m_api;
    AppShell &m_shell;
    QString m_viewKey = QStringLiteral("plan");
    QPointer<FloorPlanEditorState> m_editor;
    RequestSlot m_viewSlot;
    bool m_editorLoaded = false;
    TableGroupListModel *m_groups;
    QList<Json> m_tables;
    bool m_planDirty = false;
    bool m_savingPlan = false;
    bool m_deleting = false;
    RequestSlot m_loadSlot;
    RequestSlot m_planSlot;
    RequestSlot m_formSlot;
    RequestSlot m_deleteSlot;
};
