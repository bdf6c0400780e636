#pragma once
// States hold display-ready texts; when the language changes they emit their text properties' NOTIFY
// signals again:
//
//     onLanguageChanged(this, [this] { emit titleChanged(); });
#include "l10n.h"

#include <QObject>

template<typename F>
QMetaObject::Connection onLanguageChanged(QObject *owner, F &&retranslate)
{
    return QObject::connect(L10n::instance(), &L10n::localeChanged, owner, std::forward<F>(retranslate));
}
