#pragma once
// How a role is shown: its label ("Admin", "Quản lý", "Thu ngân", "Bếp", "Thủ kho"; all but "Admin"
// translated), else the role itself. Also which accounts the staff grid never shows.
#include "models/pos_models.h"

#include <QString>

QString roleLabel(const QString &role);
// The owner and any "admin" account sign in through the administrator dialog only.
bool isHiddenFromGrid(const User &user);
// The name a person is shown by: the name, else the user name.
QString displayNameOf(const User &user);
