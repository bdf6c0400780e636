#include "checkout_dialog_state.h"

#include "l10n.h"
#include "services/launch.h"
#include "utils/fmt.h"

// ---- Tenders: the amount inputs, the payment lines and the method chips

void CheckoutDialogState::setAdjustmentText(const QString &text)
{
    if (text == m_adjustmentText)
        return;
    m_adjustmentText = text;
    emit adjustmentTextChanged();
    // Without lines the amount follows the new amount due.
    if (m_lines.isEmpty()) {
        m_amountText = CheckoutRules::plainDigits(amounts().payable);
        emit amountTextChanged();
    }
    emit amountsChanged();
}

void CheckoutDialogState::setAmountText(const QString &text)
{
    if (text == m_amountText)
        return;
    m_amountText = text;
    emit amountTextChanged();
    emit amountsChanged();
}

void CheckoutDialogState::setReferenceText(const QString &text)
{
    if (text == m_referenceText)
        return;
    m_referenceText = text;
    emit referenceTextChanged();
    // A typed reference replaces the QR's transfer content.
    if (m_qrData) {
        m_qrData.reset();
        emit qrChanged();
    }
}

QString CheckoutDialogState::paidText() const
{
    return Fmt::money(amounts().paid);
}

bool CheckoutDialogState::hasRemain() const
{
    return amounts().remain > 0;
}

QString CheckoutDialogState::remainText() const
{
    return Fmt::money(amounts().remain);
}

QString CheckoutDialogState::changeText() const
{
    return Fmt::money(amounts().change);
}

QString CheckoutDialogState::confirmText() const
{
    return t(QStringLiteral("Xác nhận %1")).arg(Fmt::money(amounts().payable));
}

QString CheckoutDialogState::defaultReference(const QString &methodKey) const
{
    const QString bill = m_draftBillNo ? *m_draftBillNo : m_args.billLabel;
    return CheckoutRules::defaultReference(methodKey, bill);
}

void CheckoutDialogState::applyDefaultRef()
{
    const QString ref = defaultReference(m_methodKey);
    if (m_referenceText.trimmed().isEmpty() && !ref.isEmpty()) {
        m_referenceText = ref;
        emit referenceTextChanged();
    }
}

void CheckoutDialogState::linesChanged()
{
    m_lineModel->replaceAll(m_lines);
    emit amountsChanged();
}

double CheckoutDialogState::amountToCollect() const
{
    const CheckoutRules::Amounts a = amounts();
    // A covered bill takes no further line: the pending amount would fall back to the whole amount due.
    if (!m_lines.isEmpty() && a.remain <= 0)
        return 0;
    return a.pending;
}

bool CheckoutDialogState::collecting() const
{
    return amountToCollect() > 0;
}

void CheckoutDialogState::appendLine(const PaymentLine &line, bool transferConfirmed)
{
    m_lines.append(line);
    m_transferConfirmed.append(transferConfirmed);
    // The next line starts from what is left, with a fresh reference and no QR of the old amount.
    m_amountText = CheckoutRules::plainDigits(amounts().remain);
    m_referenceText.clear();
    applyDefaultRef();
    m_qrData.reset();
    m_qrError.reset();
    linesChanged();
    emit amountTextChanged();
    emit referenceTextChanged();
    emit qrChanged();
}

void CheckoutDialogState::addLineOf(double amount, std::optional<QString> reference, bool transferConfirmed)
{
    if (amount <= 0) {
        toast(t(QStringLiteral("Nhập số tiền > 0")), true);
        return;
    }
    PaymentLine line;
    line.method = m_methodKey;
    line.amount = amount;
    line.reference = reference ? *reference : m_referenceText.trimmed();
    appendLine(line, transferConfirmed);
}

void CheckoutDialogState::addLine()
{
    if (m_busy || (!m_lines.isEmpty() && !collecting()))
        return;
    addLineOf(amountToCollect());
}

void CheckoutDialogState::fillRemaining()
{
    if (m_busy)
        return;
    addLineOf(amounts().remain);
}

void CheckoutDialogState::removeLine(int row)
{
    if (m_busy || row < 0 || row >= m_lines.size())
        return;
    m_lines.removeAt(row);
    m_transferConfirmed.removeAt(row);
    linesChanged();
}

void CheckoutDialogState::selectMethod(const QString &key)
{
    // The lines and the transfer's intent on their way to the server stay as they were sent.
    if (done() || m_busy)
        return;
    // A transfer the bank or the cashier confirmed stays what it is: turning it into cash would lose it.
    const bool confirmed = m_transferConfirmed.contains(true);
    if (!confirmed) {
        m_lines = paymentLinesAfterMethodSelection(m_lines, key, amounts().payable, m_methodKey);
        m_transferConfirmed = QList<bool>(m_lines.size(), false);
    }
    m_methodKey = key;
    ++m_qrGeneration;
    m_referenceText.clear();
    m_qrData.reset();
    m_qrError.reset();
    applyDefaultRef();
    linesChanged();
    emit methodChanged();
    emit referenceTextChanged();
    emit qrChanged();
    launch(afterMethodSelection());
}
