#pragma once
// The customer display's screen in the display process: one content and one playlist at a time,
// shown by mode (idle: advertisements; order: advertisements beside the order; payment: beside the
// QR and amount; paid: the banner), and the advertisement rotation. It never talks to a server.
//
// Rotation: images stay secondsPerImage (5..120 s), a video plays to its end but at most 60 s, a single
// advertisement stays (a single video loops). Changing the content alone never touches the rotation.
#include "customer_line_list_model.h"
#include "l10n.h"
#include "models/customer_display_models.h"
#include "utils/debouncer.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class CustomerDisplayScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the display process")
    // "idle", "order" or "payment"; with `paid` the payment shows the banner.
    Q_PROPERTY(QString mode READ mode NOTIFY contentChanged)
    Q_PROPERTY(bool paid READ paid NOTIFY contentChanged)
    Q_PROPERTY(CustomerLineListModel *lines READ lines CONSTANT)
    Q_PROPERTY(QString subtotalText READ subtotalText NOTIFY contentChanged)
    Q_PROPERTY(QString taxText READ taxText NOTIFY contentChanged)
    // The discount row shows only with a discount above 0: its label as received and "- " + amount.
    Q_PROPERTY(bool showDiscount READ showDiscount NOTIFY contentChanged)
    Q_PROPERTY(QString discountLabel READ discountLabel NOTIFY contentChanged)
    Q_PROPERTY(QString discountText READ discountText NOTIFY contentChanged)
    Q_PROPERTY(QString totalText READ totalText NOTIFY contentChanged)
    Q_PROPERTY(bool showPaidBefore READ showPaidBefore NOTIFY contentChanged)
    Q_PROPERTY(QString paidBeforeText READ paidBeforeText NOTIFY contentChanged)
    // The payment card: title, the QR picture ("data" decoded here, "web" loaded, "code" drawn from
    // qrText), amount, the subtotal and VAT row (tax above 0 only) and the thanks of the banner.
    Q_PROPERTY(QString paymentTitle READ paymentTitle NOTIFY contentChanged)
    Q_PROPERTY(QString qrKind READ qrKind NOTIFY contentChanged)
    Q_PROPERTY(QString qrImageUrl READ qrImageUrl NOTIFY contentChanged)
    Q_PROPERTY(QString qrText READ qrText NOTIFY contentChanged)
    Q_PROPERTY(QString amountText READ amountText NOTIFY contentChanged)
    Q_PROPERTY(bool showTaxLine READ showTaxLine NOTIFY contentChanged)
    Q_PROPERTY(QString taxLineText READ taxLineText NOTIFY contentChanged)
    Q_PROPERTY(QString thanksText READ thanksText NOTIFY contentChanged)
    // The advertisement on screen: none (the logo), or its address for the view, whether it is a
    // video, whether it loops, and a number that changes with every change of advertisement (the same
    // source at a new position still cross-fades).
    Q_PROPERTY(bool hasAds READ hasAds NOTIFY adChanged)
    Q_PROPERTY(QString adSource READ adSource NOTIFY adChanged)
    Q_PROPERTY(bool adIsVideo READ adIsVideo NOTIFY adChanged)
    Q_PROPERTY(bool adLoops READ adLoops NOTIFY adChanged)
    Q_PROPERTY(int adSerial READ adSerial NOTIFY adChanged)
public:
    using Materializer = std::function<QCoro::Task<QStringList>(QStringList)>;

    static constexpr int kVideoMaxMs = 60000;
    static constexpr int kMinImageSeconds = 5;
    static constexpr int kMaxImageSeconds = 120;

    // Empty `timers` or `materialize`: real one-shot timers and the media cache.
    explicit CustomerDisplayScreenState(Debouncer::TimerFactory timers = {}, Materializer materialize = {},
                                        QObject *parent = nullptr);
    ~CustomerDisplayScreenState() override;

    // The display's money: whole đồng (halves away from zero) grouped with ".", "-" for a negative
    // value (even one that rounds to 0), then "đ".
    static QString moneyText(double value);

    // A new content and playlist; the playlist is materialised again only when it changed.
    void show(const CustomerDisplayData &data, const CustomerAdConfig &ads);
    const CustomerDisplayData &data() const { return m_data; }

    // The video on screen ended or could not be opened: the next advertisement, when `serial` is
    // still the one on screen and there is another to show.
    Q_INVOKABLE void adEnded(int serial);

    QString mode() const { return customerDisplayModeName(m_data.mode); }
    bool paid() const { return m_data.paid; }
    CustomerLineListModel *lines() { return &m_lines; }
    QString subtotalText() const { return moneyText(m_data.subtotal); }
    QString taxText() const { return moneyText(m_data.tax > 0 ? m_data.tax : 0); }
    bool showDiscount() const { return m_data.discount > 0; }
    // The till sends its own words for the discount ("Giảm giá", or a programme's name): shown in the
    // display's language where the tables know them.
    QString discountLabel() const { return t(m_data.discountLabel); }
    QString discountText() const { return QStringLiteral("- ") + moneyText(m_data.discount); }
    QString totalText() const { return moneyText(m_data.total); }
    // Parts paid before: the total row then names what is left to pay.
    bool showPaidBefore() const { return m_data.paidBefore > 0; }
    QString paidBeforeText() const { return QStringLiteral("- ") + moneyText(m_data.paidBefore); }
    QString paymentTitle() const;
    QString qrKind() const;
    QString qrImageUrl() const { return m_data.qrImageUrl; }
    QString qrText() const { return m_data.qrData.isEmpty() ? QStringLiteral(" ") : m_data.qrData; }
    QString amountText() const;
    bool showTaxLine() const { return m_data.tax > 0; }
    QString taxLineText() const;
    QString thanksText() const;

    bool hasAds() const { return !m_sources.isEmpty(); }
    const QStringList &sources() const { return m_sources; }
    int adIndex() const { return m_sources.isEmpty() ? 0 : m_adIndex % int(m_sources.size()); }
    QString currentSource() const { return m_sources.isEmpty() ? QString() : m_sources.at(adIndex()); }
    QString adSource() const;
    bool adIsVideo() const;
    bool adLoops() const { return m_sources.size() == 1; }
    int adSerial() const { return m_adSerial; }
    bool materializing() const { return m_materializing; }

signals:
    void contentChanged();
    void adChanged();
    // A materialisation ended and its list is in use (tests).
    void adsMaterialized();

private:
    QCoro::Task<> materializeLocalAds(bool changed);
    void restartRotation();
    void schedule();
    void transition();

    Debouncer::TimerFactory m_timers;
    Materializer m_materialize;
    CustomerDisplayData m_data;
    CustomerAdConfig m_ads;
    bool m_adsShown = false; // a playlist was received (the first one starts the rotation)
    CustomerLineListModel m_lines;
    QStringList m_sources;
    int m_adIndex = 0;
    int m_adSerial = 0;
    bool m_materializing = false;
    bool m_materializeAgain = false;
    std::unique_ptr<Debouncer::Timer> m_adTimer;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
