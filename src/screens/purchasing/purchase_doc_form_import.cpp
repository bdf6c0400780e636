// The purchase form's import of a supplier's spreadsheet into lines.
#include "purchase_doc_form_state.h"
#include "purchase_doc_form_shared.h"

#include "api_client.h"
#include "screens/warehouse/kv_excel.h"
#include "screens/warehouse/kv_excel_empty_import_state.h"
#include "purchase_import_rules.h"
#include "l10n.h"
#include "services/launch.h"
#include "utils/free_off_thread.h"
#include "utils/kv_numbers.h"

#include <QFuture>
#include <QPointer>
#include <QScopeGuard>
#include <QPromise>
#include <QThread>
#include <QThreadPool>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotimer.h>

namespace {

struct PfPlanned {
    std::shared_ptr<PurchaseImportPlan> plan; // shared: a future's result is copied
    std::shared_ptr<std::unique_ptr<PurchaseLinesWatch>> watch;
    std::exception_ptr error;
};

// A long file's rows are read, looked up and made into lines on a worker thread; their inputs are
// connected to a watch and handed to `ui` there, so the form only takes the lines over.
QFuture<PfPlanned> pfPlanOffThread(std::shared_ptr<const KvSpreadsheetData> data, Json items, bool isReturn, QString stockType,
                                   QThread *ui)
{
    auto promise = std::make_shared<QPromise<PfPlanned>>();
    QFuture<PfPlanned> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, data = std::move(data), items = std::move(items), isReturn,
                                          stockType = std::move(stockType), ui] {
        PfPlanned result;
        try {
            result.plan = std::make_shared<PurchaseImportPlan>(
                purchasePlanImport(purchaseReadImportRows(*data, items), isReturn, stockType));
            auto watch = std::make_unique<PurchaseLinesWatch>();
            for (PurchaseImportGroup &group : result.plan->groups) {
                const KvDocLine *line = group.line.get();
                group.total = line->lineTotal().toDouble();
                group.unmatched = pfUnmatched(*line);
                for (KvEditableText *input : {line->qty(), line->cost()})
                    QObject::connect(input, &KvEditableText::textChanged, watch.get(), [seen = watch.get(), line] {
                        if (seen->edited)
                            seen->edited(line);
                    });
                for (KvEditableText *input : {line->qty(), line->cost(), line->lot(), line->mfg(), line->exp()})
                    input->moveToThread(ui);
            }
            watch->moveToThread(ui);
            result.watch = std::make_shared<std::unique_ptr<PurchaseLinesWatch>>(std::move(watch));
        } catch (...) {
            result.error = std::current_exception();
        }
        promise->addResult(std::move(result));
        promise->finish();
    });
    return future;
}

QCoro::Task<> pfNothing() { co_return; }

// What the form did not take of a plan: its lines die here, on the thread their inputs belong to;
// the rest of the plan (a group per line, with its rows) on a worker.
void pfDropPlanned(PfPlanned &planned)
{
    if (planned.plan) {
        for (PurchaseImportGroup &group : planned.plan->groups)
            group.line.reset();
        freeOffThread(std::move(planned.plan));
    }
    if (planned.watch)
        planned.watch->reset();
}

} // namespace

void PurchaseDocFormState::importFile()
{
    if (m_importing)
        return;
    launch(pickAndImport());
}

QCoro::Task<> PurchaseDocFormState::pickAndImport()
{
    QPointer<PurchaseDocFormState> self(this);
    setImporting(true);
    const auto done = qScopeGuard([self] {
        if (self)
            self->setImporting(false);
    });
    std::optional<KvSpreadsheetData> picked;
    try {
        auto picking = kvPickSpreadsheetData();
        picked = co_await picking;
    } catch (const std::exception &e) {
        if (self)
            toast(t(QStringLiteral("Không đọc được file: ")) + QString::fromUtf8(e.what()));
        co_return;
    }
    if (!self || !picked)
        co_return;
    auto importing = runImport(std::move(*picked));
    co_await importing;
}

QCoro::Task<> PurchaseDocFormState::importData(KvSpreadsheetData data)
{
    if (m_importing)
        co_return;
    QPointer<PurchaseDocFormState> self(this);
    setImporting(true);
    const auto done = qScopeGuard([self] {
        if (self)
            self->setImporting(false);
    });
    auto importing = runImport(std::move(data));
    co_await importing;
}

QCoro::Task<> PurchaseDocFormState::runImport(KvSpreadsheetData data)
{
    QPointer<PurchaseDocFormState> self(this);
    try {
        purchaseCheckImportHeaders(data);
    } catch (const KvImportException &e) {
        toast(t(QStringLiteral("Không đọc được file: ")) + e.message);
        co_return;
    }
    // Ten thousand rows of texts take as long to free as to read: whoever lets go of them last, a
    // worker frees them. The archive needs only the file's bytes.
    std::shared_ptr<KvSpreadsheetData> shared(new KvSpreadsheetData(std::move(data)), [](KvSpreadsheetData *read) {
        freeOffThread(std::unique_ptr<KvSpreadsheetData>(read));
    });
    KvSpreadsheetData file;
    file.fileName = shared->fileName;
    file.bytes = shared->bytes;
    // Every row is read and checked, and the lines made, on a worker before the file is archived: a
    // file with a bad row adds nothing, and a long one never stalls the window.
    auto planning = pfPlanOffThread(std::move(shared), items(), isReturn(), stockType(), QThread::currentThread());
    auto planned = std::make_shared<PfPlanned>(co_await planning);
    planning = {}; // its copy of the plan, so that a worker frees the last one
    const auto drop = qScopeGuard([planned] { pfDropPlanned(*planned); });
    if (!self)
        co_return;
    if (planned->error) {
        try {
            std::rethrow_exception(planned->error);
        } catch (const KvImportException &e) {
            toast(t(QStringLiteral("Không đọc được file: ")) + e.message);
        } catch (const std::exception &e) {
            toast(t(QStringLiteral("Không đọc được file: ")) + QString::fromUtf8(e.what()));
        }
        co_return;
    }
    auto outcome = std::make_shared<std::optional<std::pair<QString, bool>>>();
    try {
        const auto apply = [self, planned, outcome]() {
            if (self) {
                std::unique_ptr<PurchaseLinesWatch> watch = std::move(*planned->watch);
                *outcome = self->applyImportPlan(*planned->plan, std::move(watch));
            }
            return pfNothing();
        };
        auto archived = kvArchiveThenImport(m_documents, std::move(file), m_importedIds, apply,
                                            QStringLiteral("Kho — Nhập hàng"), &m_archiveKey);
        co_await archived;
    } catch (const ApiException &) {
        if (self)
            toast(t(QStringLiteral("Không lưu được file gốc vào Tài liệu — đã HỦY nhập. Thử lại.")));
        co_return;
    } catch (const std::exception &e) {
        if (self)
            toast(t(QStringLiteral("Không đọc được file: ")) + QString::fromUtf8(e.what()));
        co_return;
    }
    pfDropPlanned(*planned);
    if (!self)
        co_return;
    if (!*outcome) {
        toast(t(QStringLiteral("File này đã được nạp vào phiếu hiện tại.")), false);
        co_return;
    }
    auto revealing = revealRows();
    co_await revealing;
    if (!self)
        co_return;
    toast((*outcome)->first, (*outcome)->second);
}

QCoro::Task<> PurchaseDocFormState::revealRows()
{
    // A row the table makes costs the UI thread a few ms, more on a busy machine: one a frame until a
    // tall window's first screen is full, then the rest at once (rows out of sight cost nothing).
    constexpr int kRowsPerFrame = 1;
    constexpr int kFirstScreen = 24;
    QPointer<PurchaseDocFormState> self(this);
    while (m_lineRows.hiddenCount() > 0) {
        auto frame = QCoro::sleepFor(std::chrono::milliseconds(16));
        co_await frame;
        if (!self)
            co_return;
        m_lineRows.showMore(m_lineRows.count() + kRowsPerFrame < kFirstScreen ? kRowsPerFrame : m_lineRows.hiddenCount());
    }
}

std::pair<QString, bool> PurchaseDocFormState::applyImportPlan(PurchaseImportPlan &plan, std::unique_ptr<PurchaseLinesWatch> watch)
{
    // The new lines' edits reach the form through the watch, which lives as long as the form.
    watch->setParent(this);
    watch->edited = [this](const KvDocLine *line) { lineEdited(line); };
    watch.release();
    // Rows of a line the form has already merge into it (the first of its key), lines typed before
    // the file included; the others come as the worker made them. Looked up by key, not by a scan of
    // the lines for each row: a long file has thousands of lines.
    QHash<QString, std::pair<KvDocLine *, int>> firstOf;
    for (int i = int(m_lines.size()) - 1; i >= 0; --i) {
        const KvDocLine &line = *m_lines[i];
        firstOf.insert(purchaseMergeKey(kvs(at(line.item(), "id")), line.lot()->text(), line.exp()->text()), {m_lines[i].get(), i});
    }
    int firstMerged = int(m_lines.size());
    int lastMerged = -1;
    QList<const KvDocLine *> added;
    std::vector<double> addedTotals;
    int addedUnmatched = 0;
    m_holdTotals = true;
    const auto release = qScopeGuard([this] { m_holdTotals = false; });
    for (PurchaseImportGroup &group : plan.groups) {
        if (!group.key.isEmpty()) {
            if (const auto found = firstOf.constFind(group.key); found != firstOf.cend()) {
                for (const auto &[qty, cost] : group.rows)
                    purchaseMergeRow(*found->first, qty, cost);
                firstMerged = std::min(firstMerged, found->second);
                lastMerged = std::max(lastMerged, found->second);
                continue;
            }
        }
        added << group.line.get();
        addedTotals.push_back(group.total);
        addedUnmatched += group.unmatched;
        m_lines.push_back(std::move(group.line));
    }
    m_holdTotals = false;
    m_lineRows.updateRows(firstMerged, lastMerged);
    // The new lines' totals were summed where they were made: only the lines the form had are read.
    double sum = 0;
    for (size_t i = 0; i < m_lines.size() - added.size(); ++i)
        sum += m_lines[i]->lineTotal().toDouble();
    for (const double total : addedTotals)
        sum += total;
    m_subtotal = sum;
    // Shown a few at a time by the import (revealRows), so the table makes its first screen over frames.
    m_lineRows.appendHidden(added);
    emit linesChanged();
    emit totalsChanged();
    // As the totals: the new lines' flags were read where they were made.
    int unmatched = addedUnmatched;
    for (size_t i = 0; i < m_lines.size() - added.size(); ++i)
        unmatched += pfUnmatched(*m_lines[i]);
    const int loaded = plan.loaded;
    if (unmatched == 0)
        return {t(QStringLiteral("Đã nạp %1 dòng từ file")).arg(loaded), false};
    return {t(QStringLiteral("Đã nạp %1 dòng — %2 dòng CHƯA KHỚP MÃ, bấm \"Khớp mã\" trên từng dòng")).arg(loaded).arg(unmatched),
            false};
}

