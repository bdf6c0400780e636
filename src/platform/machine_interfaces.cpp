/*
 * Keeps the process's file dialogs, default handler and audio player in one static record and
 * creates a default for an empty slot when it is first asked for. The Quick dialog is built anew
 * from a line of QML for each pick, opened without blocking, and awaited through a relay that
 * turns its two signals into one. Before the first pick its modules are probed, and the outcome is
 * kept for later picks. The record has no lock of its own.
 */
#include "platform/machine_interfaces.h"

#include "l10n.h"
#include "platform/pcm_player.h"

#include <QDesktopServices>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QWindow>
#include <qcoro/qcorosignal.h>

#include <QStandardPaths>

#include <utility>

namespace {

// Fills the slot until setFileDialogs() is called. The co_return after the throw is never reached,
// but it makes the body a coroutine, so the exception surfaces where the task is awaited and not
// at the call.
class MissingFileDialogs : public FileDialogs
{
public:
    QCoro::Task<std::optional<QString>> pickOne(QString, QList<FileFilter>) override
    {
        throw MachineError(QStringLiteral("no file dialog is installed"));
        co_return std::nullopt;
    }
};

struct Installed {
    std::shared_ptr<FileDialogs> dialogs;
    std::shared_ptr<DefaultHandler> handler;
    std::shared_ptr<AudioPlayer> player;
    bool missingPlayerReported = false;
};

// A local static is built on first use, so code running during static initialisation finds it
// ready.
Installed &installed()
{
    static Installed value;
    return value;
}

// "Label (*.a *.b)" as Qt Quick Dialogs reads name filters.
QStringList nameFilters(const QList<FileFilter> &filters)
{
    // The label "Images" with the patterns *.jpg and *.png becomes "Images (*.jpg *.png)".
    QStringList out;
    for (const FileFilter &f : filters)
        out << f.label + QStringLiteral(" (") + f.patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    return out;
}

} // namespace

QuickFileDialogs::QuickFileDialogs(QQmlEngine *engine, QWindow *window) : m_engine(engine), m_window(window) {}

QCoro::Task<std::optional<QString>> FileDialogs::pickSavePath(QString, QString, QList<FileFilter>)
{
    throw MachineError(QStringLiteral("this file dialog cannot save"));
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> QuickFileDialogs::pickOne(QString title, QList<FileFilter> filters)
{
    const std::optional<QString> path = co_await run("OpenFile", title, QString(), filters);
    co_return path;
}

QCoro::Task<std::optional<QString>> QuickFileDialogs::pickSavePath(QString title, QString suggestedName,
                                                                   QList<FileFilter> filters)
{
    const std::optional<QString> path = co_await run("SaveFile", title, suggestedName, filters);
    co_return path;
}

QCoro::Task<std::optional<QString>> QuickFileDialogs::run(QByteArray mode, QString title, QString suggestedName,
                                                          QList<FileFilter> filters)
{
    // The QPointer turns null once the engine is destroyed, which can happen between two picks.
    if (!m_engine)
        throw MachineError(QStringLiteral("the QML engine is gone"));
    // Qt's own dialog loads these modules only when it opens, and ends the program when one is
    // missing: they are tried first, so that a machine without them gets a message instead.
    if (!m_modulesChecked) {
        QQmlComponent probe(m_engine);
        probe.setData("import QtQml\nimport QtQuick.Dialogs\nimport QtQuick.Dialogs.quickimpl\nimport Qt.labs.folderlistmodel\n"
                      "import QtQuick.Layouts\nimport QtQuick.Templates\nimport QtQuick.Controls.impl\nQtObject {}",
                      QUrl());
        m_missingModules = probe.isReady() ? QString() : probe.errorString().trimmed();
        // The dialog's own view, where this Qt keeps it, compiled with every type it names: a module
        // it needs beyond those (a style's controls) fails here and not inside the dialog.
        static const QString view = QStringLiteral(":/qt-project.org/imports/QtQuick/Dialogs/quickimpl/qml/FileDialog.qml");
        // The path belongs to Qt's internals, so a Qt that keeps the view elsewhere skips this
        // second probe. Adding "qrc" in front turns ":/qt-project.org/..." into the URL form
        // "qrc:/qt-project.org/...".
        if (m_missingModules.isEmpty() && QFile::exists(view)) {
            QQmlComponent dialogView(m_engine, QUrl(QStringLiteral("qrc") + view));
            m_missingModules = dialogView.isReady() ? QString() : dialogView.errorString().trimmed();
        }
        // Set after a failure too: later picks repeat the same message without probing, even if
        // the modules have been installed since.
        m_modulesChecked = true;
    }
    if (!m_missingModules.isEmpty())
        throw MachineError(t(QStringLiteral("Không mở được hộp chọn file")) + QStringLiteral(": ") + m_missingModules,
                           QStringLiteral("DialogUnavailable"));
    QQmlComponent component(m_engine);
    // The mode completes an enum name, as in FileDialog.SaveFile, and comes only from the two
    // callers above. Title, filters and file name are set as properties, so their characters are
    // never parsed as QML.
    component.setData("import QtQuick.Dialogs\nFileDialog { fileMode: FileDialog." + mode + " }", QUrl());
    // Owned by the coroutine frame, so the dialog survives the wait below and is destroyed on
    // every way out.
    std::unique_ptr<QObject> dialog(component.create());
    if (!dialog)
        throw MachineError(t(QStringLiteral("Không mở được hộp chọn file")) + QStringLiteral(": ") + component.errorString().trimmed(),
                           QStringLiteral("DialogUnavailable"));
    dialog->setProperty("title", title);
    dialog->setProperty("nameFilters", nameFilters(filters));
    if (!suggestedName.isEmpty()) {
        // A suggested "report.pdf" is preselected inside the user's documents folder; the dialog
        // needs a full file URL, not a bare name.
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        dialog->setProperty("currentFolder", QUrl::fromLocalFile(folder));
        dialog->setProperty("selectedFile", QUrl::fromLocalFile(folder + u'/' + suggestedName));
    }
    if (m_window)
        dialog->setProperty("parentWindow", QVariant::fromValue(m_window.data()));

    DialogRelay relay;
    // The dialog's type is known only to QML, so the signals are connected by name and a missing
    // one shows up as false. Connecting before open() keeps an early answer from being lost, which
    // would leave the wait below without an end.
    if (!QObject::connect(dialog.get(), SIGNAL(accepted()), &relay, SLOT(onAccepted()))
        || !QObject::connect(dialog.get(), SIGNAL(rejected()), &relay, SLOT(onRejected())))
        throw MachineError(QStringLiteral("the file dialog cannot report its result"));
    if (!QMetaObject::invokeMethod(dialog.get(), "open"))
        throw MachineError(QStringLiteral("the file dialog cannot be opened"));
    const bool accepted = co_await qCoro(&relay, &DialogRelay::finished);
    if (!accepted)
        co_return std::nullopt;
    // A URL that is not a local file gives an empty path and is treated like a cancelled dialog.
    const QString path = dialog->property("selectedFile").toUrl().toLocalFile();
    if (path.isEmpty())
        co_return std::nullopt;
    co_return path;
}

bool DesktopServicesHandler::open(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

namespace Machine {

std::function<void(const QString &, bool)> toast;

FileDialogs &fileDialogs()
{
    if (!installed().dialogs)
        installed().dialogs = std::make_shared<MissingFileDialogs>();
    return *installed().dialogs;
}

// The previous object is released here, so a reference from fileDialogs() must not be kept across
// this call unless something else owns the object. Passing null brings the throwing default back
// at the next request.
void setFileDialogs(std::shared_ptr<FileDialogs> dialogs)
{
    installed().dialogs = std::move(dialogs);
}

DefaultHandler &defaultHandler()
{
    if (!installed().handler)
        installed().handler = std::make_shared<DesktopServicesHandler>();
    return *installed().handler;
}

void setDefaultHandler(std::shared_ptr<DefaultHandler> handler)
{
    installed().handler = std::move(handler);
}

AudioPlayer &audioPlayer()
{
    if (!installed().player)
        installed().player = std::make_shared<PcmPlayer>();
    return *installed().player;
}

void setAudioPlayer(std::shared_ptr<AudioPlayer> player)
{
    installed().player = std::move(player);
    // A new player has not been reported yet, so its absence may be logged once again.
    installed().missingPlayerReported = false;
}

bool firstReportOfMissingPlayer()
{
    // exchange() gives the old flag while setting it: the first call sees false and returns true,
    // later ones return false until a player is set.
    return !std::exchange(installed().missingPlayerReported, true);
}

} // namespace Machine
