#pragma once
// The print template designer: edits one kind's template (bill, kitchen ticket, cup label, product
// label), its paper and media, and the print language, and saves each change 700 ms after the last
// edit (or at once with "Lưu"). The server answers with the whole new configuration, which goes to
// the host; when the host hands that back, the designer takes it without reloading what is being
// edited. Closing the designer hands an edit still waiting for its timer to the saver; sign-out and
// quit send it and wait for it.
//
// The row editor, the paper and store settings and the preview build on `setRows`, `newRow`,
// `setTemplateValue`, `setMediaValue` and `scheduleSave`.
#include "models/print_config.h"
#include "print_row_list_model.h"
#include "print_template_saver.h"
#include "ui/request_slot.h"
#include "utils/debouncer.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class AppShell;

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

    // Row editor: one card per row, the kind's add buttons and token palette.
    Q_PROPERTY(PrintRowListModel *rowModel READ rowModel CONSTANT)
    Q_PROPERTY(bool offersItems READ offersItems NOTIFY kindChanged)   // "Bảng món" (bill, kitchen ticket)
    Q_PROPERTY(bool rowFontSizes READ rowFontSizes NOTIFY kindChanged) // per-row size (not on bills)
    // [{title, tokens: [{token, label, translate}]}]
    Q_PROPERTY(QVariantList tokenPalette READ tokenPalette NOTIFY kindChanged)

    // Paper: [{key, label, translate}] of the kind, the values as the fields show them
    // ({key: "72"}), and the last refused entry's message ("" when none).
    Q_PROPERTY(QVariantList paperFields READ paperFields NOTIFY kindChanged)
    Q_PROPERTY(QVariantMap paperValues READ paperValues NOTIFY paperValuesChanged)
    Q_PROPERTY(QString paperError READ paperError NOTIFY paperErrorChanged)
    Q_PROPERTY(bool hasBackground READ hasBackground NOTIFY paperValuesChanged)

    // Store (bills): [{key, label, lines, translate}], the texts, density and font size level.
    Q_PROPERTY(QVariantList storeFields READ storeFields CONSTANT)
    Q_PROPERTY(QVariantMap billValues READ billValues NOTIFY billChanged)
    Q_PROPERTY(QVariantList densities READ densities CONSTANT)      // [{key, label, color}]
    Q_PROPERTY(QString densityKey READ densityKey NOTIFY billChanged)
    Q_PROPERTY(QVariantList fontScales READ fontScales CONSTANT)    // source labels, level = index
    Q_PROPERTY(int fontScale READ fontScale NOTIFY billChanged)

    // Preview: the drawn pieces (PrintPreview::draw), the drawing area's width in pixels, characters
    // per line, and whether the paper counts as 58 mm for the width switch.
    Q_PROPERTY(QVariantList previewItems READ previewItems NOTIFY previewChanged)
    Q_PROPERTY(double previewWidth READ previewWidth NOTIFY previewChanged)
    Q_PROPERTY(int previewChars READ previewChars NOTIFY previewChanged)
    Q_PROPERTY(bool narrowPaper READ narrowPaper NOTIFY previewChanged)
public:
    // Yields the chosen file as a data URL, or nothing.
    using ImagePicker = std::function<QCoro::Task<std::optional<QString>>()>;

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
    PrintRowListModel *rowModel() { return &m_rowModel; }
    bool offersItems() const { return m_kind == u"bill" || m_kind == u"kitchen_ticket"; }
    bool rowFontSizes() const { return m_kind != u"bill"; }
    QVariantList tokenPalette() const;
    QVariantList paperFields() const;
    QVariantMap paperValues() const;
    QString paperError() const { return m_paperError; }
    bool hasBackground() const;
    QVariantList storeFields() const;
    QVariantMap billValues() const;
    QVariantList densities() const;
    QString densityKey() const { return printDensity(m_bill); }
    QVariantList fontScales() const;
    int fontScale() const { return printFontScale(m_bill); }
    QVariantList previewItems() const;
    double previewWidth() const;
    int previewChars() const;
    bool narrowPaper() const;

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
    // Taken off the screen: an edit still waiting for its timer goes to the saver, which sends it
    // once the event loop turns; no reply reaches the designer any more.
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

    // Row editor. Each change schedules the save.
    Q_INVOKABLE void addRow(const QString &type);
    // One key of the rows with this id (text, align, bold, qrText, barcodeText, src, logoScale,
    // showQty, showMods, showNote); other keys are refused.
    Q_INVOKABLE void updateRow(const QString &rowId, const QString &key, const QVariant &value);
    Q_INVOKABLE void deleteRow(const QString &rowId);
    // `to` counts places in the list without the moved row; a row left where it was changes nothing.
    Q_INVOKABLE void reorderRows(int from, int to);
    // The size of a text row up or down by 0.5 within 2..8.
    Q_INVOKABLE void stepFontSize(const QString &rowId, bool up);
    // Where the caret (or selection) of a text row's field is, once the user placed it.
    Q_INVOKABLE void setRowCaret(const QString &rowId, int start, int end);
    // Into the active text row at its caret (over its selection), appended when no caret was placed;
    // a new text row when there is none. The field is asked to take the caret (`rowCaretRequested`).
    Q_INVOKABLE void insertToken(const QString &token);
    Q_INVOKABLE void pickRowImage(const QString &rowId);
    Q_INVOKABLE void showTokenList();

    // Paper fields: applied on Enter; "," reads as "."; unreadable text applies the value shown.
    // Sizes, scale and copies must be above 0, margins not below 0: others are refused.
    Q_INVOKABLE void submitNumber(const QString &key, const QString &text);
    Q_INVOKABLE void pickBackground();
    // Store texts, "printDensity" and "fontScale" of the bill.
    Q_INVOKABLE void setBillField(const QString &key, const QString &value);

    // The token list dialog's groups of a kind: [{title, line}].
    static QVariantList tokenListFor(const QString &kind);
    void setImagePicker(ImagePicker picker) { m_pickImage = std::move(picker); }
    void setShell(AppShell *shell) { m_shell = shell; }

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
    void paperValuesChanged();
    void paperErrorChanged();
    void billChanged();
    void previewChanged();
    // The field of this text row takes focus with the caret at `caret`.
    void rowCaretRequested(const QString &rowId, int caret);

private:
    static QCoro::Task<> finish(QPointer<PrintTemplateDesignerState> designer);
    void takeUpUnsaved();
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
    void syncRowControllers();
    Json rowsCopy() const;
    void setPaperError(const QString &error);
    QCoro::Task<> pickImageFor(QString rowId);
    QCoro::Task<> askTokenList();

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
    quint64 m_pendingId = 0;

    PrintRowListModel m_rowModel;
    // Text rows in the order their fields were made (the last takes tokens when none is active),
    // and the caret or selection of those the user placed one in.
    QStringList m_textRows;
    QHash<QString, std::pair<int, int>> m_carets;
    QString m_paperError;
    ImagePicker m_pickImage;
    AppShell *m_shell = nullptr;
    RequestSlot m_pickSlot;
    RequestSlot m_dialogSlot;
};
