#pragma once
// Collects the log messages written while it lives (and still passes them on), to look for what must
// never be logged:
//
//     LogCapture log;
//     ... connect ...
//     QVERIFY(!log.lines().join(u'\n').contains(token));
#include <QLoggingCategory>
#include <QStringList>
#include <QtGlobal>

class LogCapture
{
public:
    // `rules`: the logging filter rules while it lives ("tillora.*=true" to see the debug lines too).
    explicit LogCapture(const QString &rules = QStringLiteral("tillora.*=true"))
    {
        s_lines().clear();
        m_previous = qInstallMessageHandler(&LogCapture::handle);
        s_previous() = m_previous;
        QLoggingCategory::setFilterRules(rules);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines() const { return s_lines(); }

private:
    static QStringList &s_lines()
    {
        static QStringList lines;
        return lines;
    }
    static QtMessageHandler &s_previous()
    {
        static QtMessageHandler previous = nullptr;
        return previous;
    }
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        s_lines() << message;
        if (s_previous())
            s_previous()(type, context, message);
    }

    QtMessageHandler m_previous = nullptr;
};
