#pragma once
// The print template designer: edits one kind's template (bill, kitchen ticket, cup label, product
// label), its paper and media, and the print language, and saves each change 700 ms after the last
// edit (or at once with "Lưu"). The server answers with the whole new configuration, which goes to
// the host; when the host hands that back, the designer takes it without reloading what is being
// edited. Closing the designer sends an edit still waiting for its timer.
//
// The row editor, the paper and store settings and the preview build on `setRows`, `newRow`,
// `setTemplateValue`, `setMediaValue` and `scheduleSave`.
#include "models/print_config.h"
#include "print_template_saver.h"
#include "utils/debouncer.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class PrintTemplateDesignerState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the print settings panel")
    // The kind edited and the four kinds: [{key, label (source text), icon}].
    Q_PROPERTY(QString kind READ kind NOTIFY kindChanged)
    Q_PROPERTY(QVariantList kinds READ kinds CONSTANT)
    // The name field, as typed (saved trimmed).
    Q_PROPERTY(QString templateName READ templateName NOTIFY templateNameChanged)
    // "vi", "en" or "zh": the stored language, "vi" for a missing or other one.
    Q_PROPERTY(QString printLang READ printLang NOTIFY printLangChanged)
    Q_PROPERTY(QVariantList printLanguages READ printLanguages CONSTANT)
    // The template's paper when it is a known code, else "".
    Q_PROPERTY(QString paper READ paper NOTIFY templateChanged)
    Q_PROPERTY(QVariantList papers READ papers CONSTANT)
    // The bill preset last applied ("" when none) and the three presets: [{key, title, subtitle, icon}].
    Q_PROPERTY(QString preset READ preset NOTIFY templateChanged)
    Q_PROPERTY(QVariantList presets READ presets CONSTANT)
    // The template's rows, in print order.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY templateChanged)
    // The text row that takes inserted tokens; "" when none.
    Q_PROPERTY(QString activeRowId READ activeRowId NOTIFY activeRowIdChanged)
    // Grows when the standard template is restored: fields showing stored values start again.
    Q_PROPERTY(int formEpoch READ formEpoch NOTIFY formEpochChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(QString saveStatus READ saveStatus NOTIFY saveStatusChanged)
    // Editor and preview side by side (from 900 wide), else one of them with a switch.
    Q_PROPERTY(bool wide READ wide NOTIFY wideChanged)
    Q_PROPERTY(bool showPreview READ showPreview NOTIFY showPreviewChanged)
public:
    using SavedHandler = std::function<void(const Json &config)>;
    static constexpr std::chrono::milliseconds kSaveDelay{700};

    // `onSaved` gets the server's configuration after each successful save while the designer is
    // open. Tests pass the debouncer's clock and timers.
    PrintTemplateDesignerState(std::shared_ptr<PrintTemplateSaver> saver, const Json &printConfig,
                               SavedHandler onSaved, QObject *parent = nullptr, Debouncer::Clock clock = {},
                               Debouncer::TimerFactory timers = {});
    ~PrintTemplateDesignerState() override;

    QString kind() const { return m_kind; }
    QVariantList kinds() const;
    QString templateName() const { return m_nameField; }
    QString printLang() const;
    QVariantList printLanguages() const;
    QString paper() const;
    QVariantList papers() const;
    QString preset() const;
    QVariantList presets() const;
    QVariantList rows() const;
    QString activeRowId() const { return m_activeRowId; }
    int formEpoch() const { return m_formEpoch; }
    bool saving() const { return m_saving; }
    QString saveStatus() const { return m_saveStatus; }
    bool wide() const { return m_wide; }
    bool showPreview() const { return m_showPreview; }

    const Json &printConfig() const { return m_printConfig; }
    const Json &editedTemplate() const { return m_template; }
    const Json &bill() const { return m_bill; }
    const Json &labels() const { return m_labels; }
    // The media of the kind: `bill` for bills, `labels` for the others.
    const Json &media() const { return m_kind == u"bill" ? m_bill : m_labels; }
    bool isOpen() const { return m_open; }

    // The host's configuration: after a reported save it replaces only the configuration (edits
    // made meanwhile stay); any other new one reloads the kind edited. The same one changes nothing.
    void setPrintConfig(const Json &config);
    // Taken off the screen: an edit still waiting for its timer is sent now; no reply reaches the
    // designer any more.
    void close();

    Q_INVOKABLE void setTemplateName(const QString &name);
    Q_INVOKABLE void setPrintLang(const QString &lang);
    Q_INVOKABLE void switchKind(const QString &kind);
    Q_INVOKABLE void applyPaper(const QString &code);
    // "Lưu": the current kind at once; nothing while a save is on its way.
    Q_INVOKABLE void save();
    Q_INVOKABLE void applyPreset(const QString &key);
    Q_INVOKABLE void restoreDefault();
    Q_INVOKABLE void setWidth(double width);
    Q_INVOKABLE void setShowPreview(bool preview);
    Q_INVOKABLE void focusRow(const QString &rowId);

    // For the row editor and the media settings; each schedules the save.
    void setRows(const Json &rows);
    void setTemplateValue(const char *key, const Json &value);
    void setMediaValue(const char *key, const Json &value);
    // A new row of a type ("text", "line", "items", "qr", "barcode", "image") with an id no row uses.
    Json newRow(const QString &type);
    void scheduleSave();

signals:
    void kindChanged();
    void templateNameChanged();
    void printLangChanged();
    void templateChanged();
    void activeRowIdChanged();
    void formEpochChanged();
    void savingChanged();
    void saveStatusChanged();
    void wideChanged();
    void showPreviewChanged();

private:
    void hydrate(const Json &config);
    void loadKind(const QString &kind);
    void syncActiveRow();
    PrintTemplateSnapshot snapshot() const;
    void submit(PrintTemplateSnapshot snapshot);
    void sendPending();
    void onSending(const QString &kind);
    void onReplied(const PrintTemplateSaveResult &result);
    void setSaving(bool saving);
    void setSaveStatus(const QString &status);
    void setActiveRowId(const QString &id);

    std::shared_ptr<PrintTemplateSaver> m_saver;
    SavedHandler m_onSaved;
    Json m_input;
    Json m_printConfig;
    Json m_bill;
    Json m_labels;
    QString m_kind = QStringLiteral("bill");
    Json m_template = Json::object();
    // Templates edited while open, by kind: a kind shown again comes back as last edited, whatever
    // the server has answered meanwhile.
    QHash<QString, Json> m_edited;
    QString m_nameField;
    QString m_activeRowId;
    PrintRowIds m_ids;
    int m_formEpoch = 0;
    Debouncer m_debouncer;
    std::optional<PrintTemplateSnapshot> m_pending;
    // Kinds whose last save failed and that no newer save covers, with the failure's text.
    QHash<QString, QString> m_failed;
    bool m_saving = false;
    QString m_saveStatus;
    bool m_skipNextHydrate = false;
    bool m_wide = true;
    bool m_showPreview = false;
    bool m_open = true;
};
