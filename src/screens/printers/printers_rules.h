#pragma once
// The printers screen's rules on server records: when a printer is ready, its tag and address, the
// print jobs' labels and colours, the printer a job names, and which jobs the list shows.
#include "utils/json.h"

#include <QList>
#include <QString>

namespace PrintersRules {

// Ready: "state" is "ok" when the server gives a state, else "online" is true.
bool isReady(const Json &printer);
// "state" is "warn".
bool isWarning(const Json &printer);
// "ok", "warn" or "error": the status dot's and text's colour.
QString printerTone(const Json &printer);
// The server's status text, else "Sẵn sàng" / "Không sẵn sàng".
QString printerStatusText(const Json &printer);
// The label, else the name.
QString printerTitle(const Json &printer);
// "BILL", "TEM", "RUNNER", "BAR" or the kitchen's tag, from the id, output and label.
QString deviceTag(const Json &printer);
// Where the printer is: "ip:port", the system printer (and the device it hangs on), or the browser.
QString target(const Json &printer);

// A job type's label, or the type itself.
QString typeLabel(const QString &type);
// A job status's label, or the status itself.
QString statusLabel(const QString &status);
// "amber", "accent", "green", "red" or "grey".
QString statusTone(const QString &status);
// The statuses the filter offers, all first (""), each with its label.
QList<std::pair<QString, QString>> statusFilterChoices();

// The name of the printer `id` names among `printers`; the id itself when none does; "-" for none.
QString printerName(const QList<Json> &printers, const QString &id);
// The job's second line: its printer's name, and " · " with its creation time when it has one.
QString jobSubtitle(const Json &job, const QList<Json> &printers);

// The jobs shown, in the server's order: of `status` ("" any) and matching the folded `query` in the
// type's label, the type, the printer's name, the reference or the title; the first 80.
QList<Json> visibleJobs(const QList<Json> &jobs, const QList<Json> &printers, const QString &status,
                        const QString &query);
inline constexpr int kMaxJobsShown = 80;

// A failure's text as shown: its first "Exception: " removed.
QString cleanError(QString message);

} // namespace PrintersRules
