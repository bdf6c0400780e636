#pragma once
// One editable text of a form, shared by the form, its fields and the helpers that fill them (the
// tax-code lookup, the address fields). The form owns it; views bind to `text`.
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class TextHolder : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
public:
    explicit TextHolder(QObject *parent = nullptr) : QObject(parent) {}
    explicit TextHolder(QString text, QObject *parent = nullptr) : QObject(parent), m_text(std::move(text)) {}

    QString text() const { return m_text; }
    // Notifies only on a real change.
    void setText(const QString &text)
    {
        if (text == m_text)
            return;
        m_text = text;
        emit textChanged();
    }

signals:
    void textChanged();

private:
    QString m_text;
};
