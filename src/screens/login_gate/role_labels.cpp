/*
 * Turns a user's role and names into the text shown for them, and decides who is left out of the
 * staff grid.
 */
#include "role_labels.h"

#include "l10n.h"

QString roleLabel(const QString &role)
{
    // "admin" is the owner's code on older servers.
    if (role == QLatin1String("owner") || role == QLatin1String("admin"))
        return QStringLiteral("Admin");
    if (role == QLatin1String("manager"))
        return t(QStringLiteral("Quản lý"));
    if (role == QLatin1String("cashier"))
        return t(QStringLiteral("Thu ngân"));
    if (role == QLatin1String("kitchen"))
        return t(QStringLiteral("Bếp"));
    if (role == QLatin1String("warehouse"))
        return t(QStringLiteral("Thủ kho"));
    if (role == QLatin1String("waiter"))
        return t(QStringLiteral("Phục vụ"));
    // Codes match exactly, case included, so an unlisted role or "Cashier" is shown just as it was
    // received, untranslated.
    return role;
}

bool isHiddenFromGrid(const User &user)
{
    // The user name is compared in lower case, so "Admin" is hidden as well; the role must match
    // exactly.
    return user.role == QLatin1String("owner") || user.username.toLower() == QLatin1String("admin");
}

QString displayNameOf(const User &user)
{
    // Trimming only decides whether the name counts as blank; the name returned keeps its spaces.
    // The result can be empty when the user name is empty too.
    return user.name.trimmed().isEmpty() ? user.username : user.name;
}
