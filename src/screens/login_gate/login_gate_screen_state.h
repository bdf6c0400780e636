#pragma once
// Staff sign-in at the confirmed branch: the branch with "Đổi cơ sở", the searchable grid of the
// branch's staff (the owner and "admin" accounts never shown), the PIN dialog of the person tapped,
// and the administrator dialog (user name and PIN). A sign-in that succeeds makes the root move on; a
// failed one says why in a red banner.
#include "pin_entry.h"
#include "staff_list_model.h"
#include "ui/request_slot.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

class AppShell;
class AuthProvider;

class LoginGateScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen registry")
    // The branch's name (its id when the name is empty).
    Q_PROPERTY(QString branchName READ branchName NOTIFY branchNameChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    // Why the staff could not be loaded; "" when none.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    // The people shown: the branch's staff that the grid may show and the search matches.
    Q_PROPERTY(StaffListModel *staff READ staff CONSTANT)
    // What the staff area shows.
    Q_PROPERTY(Area area READ area NOTIFY areaChanged)
    // The search field is offered (not with an error, nor while the first list loads).
    Q_PROPERTY(bool searchVisible READ searchVisible NOTIFY areaChanged)
    // A sign-in runs: the tiles, the administrator button and "Đổi cơ sở" take no taps.
    Q_PROPERTY(bool signingIn READ signingIn NOTIFY signingInChanged)
public:
    enum Area {
        Error,    // the reason, in red
        Skeleton, // the first list is loading
        NoStaff,  // nobody the grid may show: use the administrator sign-in
        Grid,     // the tiles
        NoMatch,  // the search matches nobody
    };
    Q_ENUM(Area)

    // Loads the staff when the session holds none yet.
    LoginGateScreenState(AuthProvider &session, AppShell &shell, PinTimerFactory timers = qtPinTimers(),
                         QObject *parent = nullptr);

    QString branchName() const;
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    QString errorText() const { return m_errorText; }
    StaffListModel *staff() { return &m_staff; }
    Area area() const { return m_area; }
    bool searchVisible() const;
    bool signingIn() const { return m_signingIn; }

    // One sign-in at a time: the three commands do nothing while a dialog is open or a sign-in runs.
    // A tap on the tile of `row` of the staff model: the PIN dialog, then the sign-in.
    Q_INVOKABLE void openPin(int row);
    // "Đăng nhập quản trị viên".
    Q_INVOKABLE void openAdminLogin();
    // "Đổi cơ sở": back to branch selection.
    Q_INVOKABLE void changeBranch();

signals:
    void branchNameChanged();
    void searchTextChanged();
    void errorTextChanged();
    void areaChanged();
    void signingInChanged();

private:
    QCoro::Task<> loadStaff();
    QCoro::Task<> signInWithPin(User user);
    QCoro::Task<> signInAsAdmin();
    QCoro::Task<> signIn(QString name, QString pin);
    void refresh();
    void setErrorText(const QString &text);
    void setSigningIn(bool on);
    bool busy() const { return m_asking || m_signingIn; }

    AuthProvider &m_session;
    AppShell &m_shell;
    PinTimerFactory m_timers;
    StaffListModel m_staff;
    QString m_searchText;
    QString m_errorText;
    Area m_area = Skeleton;
    bool m_searchVisible = false;
    bool m_asking = false; // a PIN or administrator dialog is open
    bool m_signingIn = false;
    RequestSlot m_loadSlot;
    RequestSlot m_dialogSlot;
    RequestSlot m_signInSlot;
};
