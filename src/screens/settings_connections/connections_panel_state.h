#pragma once
// The "connections" section of the settings ("Kết nối"): whether this desktop reaches the server and
// the internet, how the server stores its data, the devices connected live, the recent print jobs,
// and the card terminal settings. The page shows after the probe and the app settings; the five
// status reads follow in parallel, each with its own fallback. A "settings:updated" event naming
// print_config (or no keys) and "sync:reconnected" reload it through a 400 ms debouncer.
#include "ui/map_rows_model.h"
#include "connections_rules.h"
#include "printer_registry_rules.h"
#include "screens/settings/settings_panel_state.h"
#include "services/socket_service.h"
#include "utils/debouncer.h"
#include "utils/json.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>

class ApiService;
class AppShell;
class RequestKey;
class SettingsDocSave;

class ConnectionsPanelState : public SettingsPanelState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings navigator")
    // The five status reads are running.
    Q_PROPERTY(bool probing READ probing NOTIFY probingChanged)
    // The first batch of status reads has finished: later loads refresh the page in place.
    Q_PROPERTY(bool measured READ measured NOTIFY statusChanged)
    // {text, color} pills of the network panel.
    Q_PROPERTY(QVariant internetPill READ internetPillValue NOTIFY statusChanged)
    Q_PROPERTY(QVariant apiPill READ apiPillValue NOTIFY probeChanged)
    Q_PROPERTY(QVariant realtimePill READ realtimePillValue NOTIFY realtimeChanged)
    Q_PROPERTY(QString endpointText READ endpointText NOTIFY probeChanged)
    Q_PROPERTY(QString serverIpsText READ serverIpsText NOTIFY statusChanged)
    // [{label, text, color}] of the storage panel.
    Q_PROPERTY(QVariantList storageRows READ storageRows NOTIFY statusChanged)
    Q_PROPERTY(QString devicesTitle READ devicesTitle NOTIFY statusChanged)
    // icon, title, subtitle
    Q_PROPERTY(MapRowsModel *devices READ devices CONSTANT)
    // title, subtitle, pillText, pillColor
    Q_PROPERTY(MapRowsModel *jobs READ jobs CONSTANT)

    // The card terminal.
    Q_PROPERTY(QVariantList ctModeOptions READ ctModeOptions CONSTANT) // [{key, label}]
    Q_PROPERTY(int ctModeIndex READ ctModeIndex NOTIFY cardTerminalChanged)
    // Address and port: only while the mode is exactly "auto".
    Q_PROPERTY(bool ctAddressShown READ ctAddressShown NOTIFY cardTerminalChanged)
    Q_PROPERTY(QString ctProvider READ ctProvider NOTIFY cardTerminalChanged)
    Q_PROPERTY(QString ctTerminalName READ ctTerminalName NOTIFY cardTerminalChanged)
    Q_PROPERTY(QString ctIp READ ctIp NOTIFY cardTerminalChanged)
    Q_PROPERTY(QString ctPort READ ctPort NOTIFY cardTerminalChanged)
    Q_PROPERTY(bool ctAutoPrint READ ctAutoPrint NOTIFY cardTerminalChanged)
    Q_PROPERTY(bool savingCardTerminal READ savingCardTerminal NOTIFY savingCardTerminalChanged)

    // The printer registry: one card per row this user may see (roles in printer_registry_panel.cpp).
    Q_PROPERTY(MapRowsModel *printerCards READ printerCards CONSTANT)
    // The registry holds no row at all (rows hidden from this user do not count as none).
    Q_PROPERTY(bool printersEmpty READ printersEmpty NOTIFY printersChanged)
    Q_PROPERTY(bool canManagePrinters READ canManagePrinters NOTIFY printersChanged)
    Q_PROPERTY(bool printersDirty READ printersDirty NOTIFY printersChanged)
    Q_PROPERTY(bool savingPrinters READ savingPrinters NOTIFY savingPrintersChanged)
    Q_PROPERTY(bool syncingPrinters READ syncingPrinters NOTIFY syncingPrintersChanged)
public:
    static constexpr std::chrono::milliseconds kReloadDelay{400};

    // `socket` may be null (no live refresh). The clock and timers drive the reload debouncer (tests).
    ConnectionsPanelState(ApiService &api, AppShell &shell, SocketService *socket, Debouncer::Clock clock = {},
                          Debouncer::TimerFactory timers = {}, QObject *parent = nullptr);
    ~ConnectionsPanelState() override;

    bool probing() const { return m_probing; }
    bool measured() const { return m_measured; }
    QVariantMap internetPill() const;
    QVariant internetPillValue() const { return internetPill(); }
    QVariantMap apiPill() const;
    QVariant apiPillValue() const { return apiPill(); }
    QVariantMap realtimePill() const;
    QVariant realtimePillValue() const { return realtimePill(); }
    QString endpointText() const;
    QString serverIpsText() const;
    QVariantList storageRows() const;
    QString devicesTitle() const;
    MapRowsModel *devices() const { return m_devices; }
    MapRowsModel *jobs() const { return m_jobs; }

    QVariantList ctModeOptions() const;
    int ctModeIndex() const;
    QString ctMode() const { return m_ct.mode; }
    bool ctAddressShown() const { return m_ct.mode == QStringLiteral("auto"); }
    QString ctProvider() const { return m_ct.provider; }
    QString ctTerminalName() const { return m_ct.terminalName; }
    QString ctIp() const { return m_ct.ip; }
    QString ctPort() const { return m_ct.port; }
    bool ctAutoPrint() const { return m_ct.autoPrint; }
    bool savingCardTerminal() const { return m_savingCardTerminal; }
    // The PIN prompt of a save is open.
    bool askingPin() const { return m_askingPin; }
    const ConnectionsRules::CardTerminal &cardTerminal() const { return m_ct; }

    // What the loads kept for the printer registry.
    const Json &systemPrinters() const { return m_systemPrinters; }
    const Json &agentDevices() const { return m_agentDevices; }
    const Json &stations() const { return m_stations; }

    // The refresh button and the retry: everything again, the server measuring anew.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void setCtMode(const QString &mode);
    Q_INVOKABLE void setCtProvider(const QString &text);
    Q_INVOKABLE void setCtTerminalName(const QString &text);
    Q_INVOKABLE void setCtIp(const QString &text);
    Q_INVOKABLE void setCtPort(const QString &text);
    Q_INVOKABLE void setCtAutoPrint(bool on);
    // "Lưu cấu hình máy POS thẻ": a manager PIN, then the card terminal laid onto a fresh read.
    Q_INVOKABLE void saveCardTerminal();
    bool hasUnsavedWork() const override;

    // The printer registry (printer_registry_panel.cpp).
    MapRowsModel *printerCards() const { return m_printerCards; }
    bool printersEmpty() const { return m_regRows.empty(); }
    bool canManagePrinters() const;
    bool printersDirty() const;
    bool savingPrinters() const { return m_savingPrinters; }
    bool syncingPrinters() const { return m_syncingPrinters; }
    // The rows as they stand, hidden ones included, and their typed texts.
    const Json &printerRows() const { return m_regRows; }
    const QList<PrinterRegistryRules::Texts> &printerTexts() const { return m_regTexts; }
    // Who holds which right; the signed-in user's when not set.
    void setPermissionCheck(PrinterRegistryRules::HasPermission has) { m_has = std::move(has); }
    Q_INVOKABLE void togglePrinter(int index);
    Q_INVOKABLE void addPrinter();
    Q_INVOKABLE void removePrinter(int index);
    // field: id, systemName, ip, port, label, location.
    Q_INVOKABLE void setPrinterText(int index, const QString &field, const QString &text);
    // A row key chosen in a list or switch: connection, output, paper, primaryDeviceId, priority,
    // charset, renderMode, driverFont, active, auto, cashDrawer, openDrawerOnPrint.
    Q_INVOKABLE void setPrinterValue(int index, const QString &key, const QVariant &value);
    Q_INVOKABLE void togglePrinterStation(int index, const QString &code);
    // "In thử": the typed id; a press while that id's test print runs does nothing.
    Q_INVOKABLE void testPrinter(int index);
    // "Lưu danh mục in".
    Q_INVOKABLE void savePrinters();
    // "Đồng bộ máy in hệ điều hành".
    Q_INVOKABLE void syncSystemPrinters();
    // The arrow of the OS printer field: the printers the agents see now, and a chooser.
    Q_INVOKABLE void discoverPrinter(int index);

    // The real-time listener.
    void onSocketEvent(const QString &event, const Json &payload);

signals:
    void probingChanged();
    void statusChanged();
    void probeChanged();
    void realtimeChanged();
    void cardTerminalChanged();
    void savingCardTerminalChanged();
    // A save finished (`ok` false: refused or failed).
    void cardTerminalSaved(bool ok);
    void printersChanged();
    void savingPrintersChanged();
    void syncingPrintersChanged();
    void printersSaved(bool ok);
    void printerTested(bool ok);
    void systemPrintersSynced(bool ok);

protected:
    QCoro::Task<> load() override;
    void closed() override;

private:
    QCoro::Task<> loadAll(bool force);
    QCoro::Task<> loadProbes(bool force);
    // The manager PIN a save asks for; none when cancelled. Clears the `asking` flag once answered.
    QCoro::Task<std::optional<QString>> askSavePin(QString message, bool ConnectionsPanelState::*asking);
    QCoro::Task<> doSaveCardTerminal(ConnectionsRules::CardTerminal edited, ConnectionsRules::CardTerminal base);
    void setCard(ConnectionsRules::CardTerminal card);
    void setSaving(bool on);
    void detachSocket();

    // The printer registry (printer_registry_panel.cpp).
    bool has(const QString &right) const;
    // A load's rows: replaced unless the registry holds unsaved edits.
    void takePrinterRows(const Json &printConfig);
    void rebuildPrinterCards();
    void updatePrinterCard(int index);
    QVariantMap printerCard(int index) const;
    Json rebuiltRows(const Json &rows, const QList<PrinterRegistryRules::Texts> &texts) const;
    QCoro::Task<> doTestPrinter(QString id);
    QCoro::Task<> doSavePrinters();
    QCoro::Task<bool> doSyncSystemPrinters(bool quiet);
    QCoro::Task<> doDiscoverPrinter(int index);
    QCoro::Task<> askThenRefresh();

    ApiService &m_api;
    AppShell &m_shell;
    QPointer<SocketService> m_socket;
    std::optional<SocketService::ListenerHandle> m_listener;
    QMetaObject::Connection m_connectedWatch;
    Debouncer m_reloadDebouncer;
    RequestSlot m_loadSlot, m_probeSlot, m_saveSlot;

    bool m_probing = false;
    bool m_measured = false;
    Json m_probe = Json::object();
    // The status reply of the last batch; none before the first and when that read failed.
    std::optional<Json> m_status;
    Json m_opsConfig = Json::object();
    Json m_printers = Json::array();
    Json m_stations = Json::array();
    Json m_systemPrinters = Json::array();
    Json m_agentDevices = Json::array();
    MapRowsModel *m_devices;
    MapRowsModel *m_jobs;

    ConnectionsRules::CardTerminal m_ct;
    // The fields as the last load or save left them: a save lays only the changes since onto a fresh read.
    ConnectionsRules::CardTerminal m_ctRead;
    bool m_ctLoaded = false;
    bool m_askingPin = false;
    bool m_savingCardTerminal = false;

    // The printer registry.
    PrinterRegistryRules::HasPermission m_has;
    MapRowsModel *m_printerCards;
    Json m_printConfig = Json::object();
    Json m_regRows = Json::array();
    QList<PrinterRegistryRules::Texts> m_regTexts;
    // The rows and texts as the last load or save left them: what the edits are measured against.
    Json m_regReadRows = Json::array();
    QList<PrinterRegistryRules::Texts> m_regReadTexts;
    QSet<int> m_expanded;
    QSet<QString> m_testing;
    QHash<QString, std::shared_ptr<RequestKey>> m_testKeys;
    RequestSlot m_printerSaveSlot, m_syncSlot, m_refreshAskSlot;
    bool m_askingPrinterPin = false;
    bool m_savingPrinters = false;
    bool m_syncingPrinters = false;
    bool m_choosingPrinter = false;
    // The saves' request keys, kept while a save's outcome is unknown: the next press settles it first.
    std::shared_ptr<SettingsDocSave> m_cardSaver;
    std::shared_ptr<SettingsDocSave> m_printerSaver;
};
