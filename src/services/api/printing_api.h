#pragma once
// Print jobs and printers, the receipt check after a payment, guests' orders waiting for
// confirmation, and bank transfers that no bill has claimed.
#include "utils/json.h"

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

class ApiService;

class ApiServicePrintingApi
{
public:
    explicit ApiServicePrintingApi(ApiService &api) : m_api(api) {}

    QCoro::Task<Json> getPrintJobs(); // at most 50
    QCoro::Task<void> reprintJob(QString jobId);
    QCoro::Task<Json> printJobNow(QString jobId);
    QCoro::Task<Json> getPrinters(bool live = true);
    // With a request key, a repeat of the same press (after a lost reply) prints once.
    QCoro::Task<void> testPrinter(QString printerId, QString requestKey = {});
    QCoro::Task<Json> receiptPrintStatus(QString paymentId);
    // Makes sure the receipt of a bill that was just paid gets printed. Answers a text for the user,
    // or none when the receipt is printed, printing or queued. Only a failure to read the jobs fails.
    QCoro::Task<std::optional<QString>> forcePrintReceiptJob(QString billNo, QString orderId);
    // How long that check waits for the server to file the receipt job (tests that script the jobs
    // shorten it).
    static inline std::chrono::milliseconds receiptJobWait{500};

    QCoro::Task<Json> getPendingConfirmations();
    QCoro::Task<void> confirmPendingOrder(QString orderId, QStringList itemIds);
    QCoro::Task<void> rejectPendingOrder(QString orderId, QStringList itemIds, QString reason);
    QCoro::Task<Json> getBankTransactions();

    static Json jobsFromReply(const Json &reply);
    // The receipt job of a bill among the jobs: first one whose payload names the bill or order
    // exactly, else one whose title holds the bill number as a whole token ("12" never matches "120").
    static std::optional<Json> findReceiptJob(const Json &jobs, const QString &billNo, const QString &orderId);

private:
    ApiService &m_api;
};
