#pragma once

#include <QString>

// A folder only this user can read or write: made with mode 0700 (its parents as needed), or an
// existing real folder of this user's narrowed to it. A link or someone else's folder is refused, so
// nothing kept in it can be swapped by another account. False when the folder cannot be had so.
bool makePrivateFolder(const QString &path);
