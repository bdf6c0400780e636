/*
 * Creates the folder or takes over an existing one, then on Unix checks what really stands at the
 * path before narrowing its mode.
 */
#include "utils/private_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#endif

bool makePrivateFolder(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    // lstat does not follow a link, so a link to a folder fails S_ISDIR.
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    // 07777 covers the special bits too, so 01700 is also reset.
    return (st.st_mode & 07777) == 0700 || ::chmod(native.constData(), 0700) == 0;
#else
    // The user's profile folders are the user's own here.
    if (QFileInfo(path).isSymLink())
        return false;
    return QDir().mkpath(path) && QFileInfo(path).isDir()
           && QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
#endif
}
