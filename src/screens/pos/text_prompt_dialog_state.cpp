#include "text_prompt_dialog_state.h"

#include "l10n.h"

TextPromptDialogState::TextPromptDialogState(QString title, QString label, QString initialText, bool numeric,
                                             QString message, bool secret, QObject *parent)
    : DialogState(parent),
      m_title(std::move(title)),
      m_label(std::move(label)),
      m_message(std::move(message)),
      m_text(std::move(initialText)),
      m_numeric(numeric),
      m_secret(secret)
{
}

DialogRequest<QString> TextPromptDialogState::request(QString title, QString label, QString initialText, bool numeric)
{
    DialogRequest<QString> out;
    out.key = kKey;
    out.makeState = [=]() -> DialogState * { return new TextPromptDialogState(title, label, initialText, numeric); };
    return out;
}

DialogRequest<QString> TextPromptDialogState::pinRequest(QString message)
{
    DialogRequest<QString> out;
    out.key = kPinKey;
    out.makeState = [=]() -> DialogState * {
        return new TextPromptDialogState(t(QStringLiteral("Xác nhận quyền")), t(QStringLiteral("PIN Quản lý / Admin")),
                                         {}, true, message, true);
    };
    return out;
}

void TextPromptDialogState::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    emit textChanged();
}

QString TextPromptDialogState::okLabel() const { return m_secret ? t(QStringLiteral("Xác nhận")) : QStringLiteral("OK"); }

QString TextPromptDialogState::cancelLabel() const { return t(QStringLiteral("Hủy")); }

void TextPromptDialogState::confirm()
{
    const QString value = m_text.trimmed();
    if (m_secret && value.isEmpty())
        return;
    finish(value);
}

void TextPromptDialogState::submit()
{
    if (m_secret) {
        confirm();
        return;
    }
    finish(m_text);
}
