#pragma once
// The VAT invoice viewer: the provider's PDF read once for the dialog (kept until it closes) and shown
// in the page view, the lookup address opened on the web or copied, and "In hóa đơn", which hands the
// PDF to the system's PDF viewer, whose print dialog prints it (one press at a time).
#include "invoice_pdf_fetch.h"
#include "ui/dialog_host.h"
#include "ui/load_status.h"
#include "ui/request_slot.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class AppMessenger;
class QNetworkAccessManager;

class VatViewerDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString lookupUrl READ lookupUrl CONSTANT)
    Q_PROPERTY(bool hasLookup READ hasLookup CONSTANT)
    Q_PROPERTY(bool hasPdf READ hasPdf CONSTANT)
    // The page area: Loading while the PDF is read, Ready with `pdfSource`, Failed with `pdfError`.
    Q_PROPERTY(LoadStatus::Value pdfStatus READ pdfStatus NOTIFY pdfChanged)
    Q_PROPERTY(QUrl pdfSource READ pdfSource NOTIFY pdfChanged)
    // The pages drawn by QtPdf as pictures of this user's own (file addresses), first page first.
    Q_PROPERTY(QStringList pages READ pages NOTIFY pdfChanged)
    Q_PROPERTY(QString pdfError READ pdfError NOTIFY pdfChanged)
    Q_PROPERTY(bool printing READ printing NOTIFY printingChanged)
public:
    static constexpr QLatin1String kKey{"invoices/vat-viewer"};
    // Hands a saved file to the system (tests record it); gives the path, throws with the text to show.
    using OpenDocument = std::function<QCoro::Task<QString>(QByteArray bytes, QString fileName)>;

    VatViewerDialogState(AppMessenger &messenger, QString title, QString pdfUrl, QString lookupUrl,
                         QString invoiceNo = {}, QObject *parent = nullptr);
    ~VatViewerDialogState() override;
    static DialogRequest<bool> request(AppMessenger &messenger, QString title, QString pdfUrl, QString lookupUrl,
                                       QString invoiceNo);

    QString title() const { return m_title; }
    QString lookupUrl() const { return m_lookupUrl; }
    bool hasLookup() const { return !m_lookupUrl.isEmpty(); }
    bool hasPdf() const { return !m_pdfUrl.isEmpty(); }
    LoadStatus::Value pdfStatus() const { return m_pdfStatus; }
    QUrl pdfSource() const { return m_pdfSource; }
    QStringList pages() const { return m_pages; }
    QString pdfError() const { return m_pdfError; }
    bool printing() const { return m_printing; }
    int downloads() const { return m_downloads; }

    void setLimits(InvoicePdfLimits limits) { m_limits = limits; }
    void setOpenDocument(OpenDocument open) { m_open = std::move(open); }
    void setOpenLink(std::function<QCoro::Task<bool>(QString)> open) { m_openLink = std::move(open); }

    // The page view asks for the PDF when the dialog shows.
    Q_INVOKABLE void start();
    Q_INVOKABLE void openLookup();
    Q_INVOKABLE void copyLookup();
    Q_INVOKABLE void print();

signals:
    void pdfChanged();
    void printingChanged();
    // A print or a page load ended (tests).
    void printFinished();

private:
    QCoro::Task<QByteArray> loadPdf();
    QCoro::Task<> showPage();
    QCoro::Task<> runPrint();
    void setPdf(LoadStatus::Value status, QUrl source, QString error);
    bool drawPages(const QByteArray &pdf);
    void removeFiles();
    QNetworkAccessManager &network();

    AppMessenger &m_messenger;
    QString m_title;
    QString m_pdfUrl;
    QString m_lookupUrl;
    QString m_invoiceNo;
    InvoicePdfLimits m_limits;
    OpenDocument m_open;
    std::function<QCoro::Task<bool>(QString)> m_openLink;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::optional<QByteArray> m_bytes;
    QString m_pageFile;
    QStringList m_pages;
    QStringList m_pageFiles;
    LoadStatus::Value m_pdfStatus = LoadStatus::Idle;
    QUrl m_pdfSource;
    QString m_pdfError;
    bool m_started = false;
    bool m_printing = false;
    int m_downloads = 0;
    RequestSlot m_pageSlot, m_printSlot;
};
