#pragma once
// The manager or administrator PIN that guards a privileged action. The prompt checks nothing: the
// caller sends the PIN with the guarded request and the server decides; every reply's word on the PIN
// reaches the application's PIN gate (services/pin_gate.h), which keeps the prompt shut while it waits.
//
//     const auto pin = co_await requestManagerPin(m_shell, t("Lưu sơ đồ bàn."));
//     if (!ticket || !pin) co_return; // abandoned: no request, no message
//     co_await m_api.saveFloorPlan(plan, *pin);
#include "ui/dialog_host.h"

#include <QString>
#include <QValidator>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <optional>

class AppShell;

class ManagerPinDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    // The sentence naming the action, display-ready.
    Q_PROPERTY(QString message READ message CONSTANT)
    // The field's label in the current language.
    Q_PROPERTY(QString label READ label NOTIFY labelChanged)
    // How many digits are keyed (the digits themselves stay in the field and the state).
    Q_PROPERTY(int pinLength READ pinLength NOTIFY pinLengthChanged)
    Q_PROPERTY(int maxDigits READ maxDigits CONSTANT)
public:
    static constexpr QLatin1String kKey{"dialogs/manager-pin"};
    static constexpr int kMaxDigits = 8;

    // `label` empty: "PIN Quản lý / Admin". The label is a source text, translated when shown.
    explicit ManagerPinDialogState(QString message, QString label = {}, QObject *parent = nullptr);

    static DialogRequest<QString> request(QString message, QString label = {});
    // What the field keeps of a typed or pasted text: its digits, in order, at most eight.
    static QString keptDigits(const QString &text);

    QString message() const { return m_message; }
    QString label() const;
    int pinLength() const { return int(m_pin.size()); }
    int maxDigits() const { return kMaxDigits; }

    // The field's text changed (kept to its digits).
    Q_INVOKABLE void editPin(const QString &text);
    // Submits: ends with the PIN; with an empty field nothing happens and the prompt stays open.
    void confirm() override;

signals:
    void labelChanged();
    void pinLengthChanged();

private:
    QString m_message;
    QString m_label;
    QString m_pin;
};

// The field's input rule: typed or pasted text is cut down to its digits, at most eight.
class PinDigitsValidator : public QValidator
{
    Q_OBJECT
    QML_ELEMENT
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override;
};

// Shows the prompt and completes with the PIN (trimmed, one to eight digits), or nothing when it was
// cancelled or dismissed, when another prompt is open (then nothing is shown), when the PIN gate waits
// after too many wrong PINs or no view can show it (then an error toast says so). One prompt at a time
// in the whole application.
QCoro::Task<std::optional<QString>> requestManagerPin(AppShell &shell, QString message, QString label = {});
// While the application's PIN gate waits after too many wrong PINs: says how long in an error toast
// and is true (no prompt may open).
bool pinGateRefuses(AppShell &shell);
// True while a prompt is on screen.
bool managerPinPromptOpen();
