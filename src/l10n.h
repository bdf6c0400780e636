#pragma once
// Run-time translation of the Vietnamese source texts.
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class L10n : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    static QString translate(const QString &source);
    Q_INVOKABLE QString t(const QString &source) const { return translate(source); }
};

inline QString t(const QString &source) { return L10n::translate(source); }
