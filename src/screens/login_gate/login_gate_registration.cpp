/*
 * Registers the staff sign-in gate and its two PIN dialogs as screens, each with a QML view, a
 * factory for its state and the picture variants it offers. The three registrations are
 * namespace-scope objects, so they are built during static initialization. For a "typed" picture,
 * the prepare step puts a flag in the arguments and the factory then reads it and types sample
 * keys into the new state.
 */
#include "admin_login_dialog_state.h"
#include "login_gate_screen_state.h"
#include "pin_dialog_state.h"
#include "ui/app_shell.h"
#include "ui/screen_context.h"
#include "ui/screen_registry.h"

namespace {

QCoro::Task<> prepareLoginGateShot(ShotContext &shot)
{
    // The gate shows its Error area when the staff load fails, so this variant answers the users
    // request with a 503. The gate's constructor may start that load, so the reply has to be
    // scripted by then.
    if (shot.variant == QLatin1String("error")) {
        auto scripted = shot.scriptReply(QStringLiteral("GET"), QStringLiteral("/api/users"), 503,
                                         QByteArrayLiteral(R"({"error":"Máy chủ đang bảo trì"})"));
        co_await scripted;
    }
}

// Dialog pictures: two digits typed (and, for the administrator, a user name).
QCoro::Task<> preparePinShot(ShotContext &shot)
{
    if (shot.variant == QLatin1String("typed"))
        shot.args.insert(QStringLiteral("typed"), true);
    // Nothing is awaited here; this statement is what makes the function a coroutine that returns
    // a Task.
    co_return;
}

// Presses the keys by method name, so one helper serves both dialog classes; each needs an
// invokable press() that takes a QString.
void typeSample(QObject *state, const QVariantMap &args)
{
    if (!args.value(QStringLiteral("typed")).toBool())
        return;
    // Two digits are fewer than the four that start the submit timer, so the PIN dialog stays open
    // for the picture.
    for (const char *key : {"1", "3"})
        QMetaObject::invokeMethod(state, "press", Q_ARG(QString, QString::fromLatin1(key)));
}

const ScreenRegistration loginGateRegistration({
    .key = QStringLiteral("login-gate"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/LoginGate/LoginGateScreen.qml")),
    .blackBoxTag = QStringLiteral("login"),
    .makeState = [](const ScreenContext &context, const QVariantMap &) -> QObject * {
        return new LoginGateScreenState(context.session(), context.shell());
    },
    .shotVariants = {QStringLiteral("error")},
    .prepareShot = prepareLoginGateShot,
});

const ScreenRegistration pinDialogRegistration({
    .key = PinDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/LoginGate/PinDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &, const QVariantMap &args) -> QObject * {
        User sample;
        sample.id = QStringLiteral("u-thungan");
        sample.name = QStringLiteral("Nguyễn Thị Lan");
        sample.username = QStringLiteral("thungan.lan");
        sample.role = QStringLiteral("cashier");
        auto *state = new PinDialogState(sample);
        typeSample(state, args);
        return state;
    },
    .shotVariants = {QStringLiteral("typed")},
    .prepareShot = preparePinShot,
});

const ScreenRegistration adminLoginDialogRegistration({
    .key = AdminLoginDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/LoginGate/AdminLoginDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &context, const QVariantMap &args) -> QObject * {
        auto *state = new AdminLoginDialogState(context.shell().messenger());
        if (args.value(QStringLiteral("typed")).toBool())
            state->setUsername(QStringLiteral("quantri.khoa"));
        typeSample(state, args);
        return state;
    },
    .shotVariants = {QStringLiteral("typed")},
    .prepareShot = preparePinShot,
});

} // namespace
