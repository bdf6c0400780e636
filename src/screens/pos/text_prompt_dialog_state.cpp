/*
 * Keeps the text being edited and ends the dialog with it, trimmed or as typed depending on how
 * the user accepts. The request copies its arguments into makeState, which builds the state from
 * them.
 */
#include "text_prompt_dialog_state.h"

#include "l10n.h"

TextPromptDialogState::TextPromptDialogState(QString title, QString label, QString initialText, bool numeric,
                                             QObject *parent)
    : DialogState(parent),
      m_title(std::move(title)),
      m_label(std::move(label)),
      m_text(std::move(initialText)),
      m_numeric(numeric)
{
}

DialogRequest<QString> TextPromptDialogState::request(QString title, QString label, QString initialText, bool numeric)
{
    DialogRequest<QString> out;
    out.key = kKey;
    out.makeState = [=]() -> DialogState * { return new TextPromptDialogState(title, label, initialText, numeric); };
    return out;
}

void TextPromptDialogState::setText(const QString &text)
{
    // An unchanged text emits nothing, so a field bound both ways to this property settles instead
    // of notifying itself again.
    if (m_text == text)
        return;
    m_text = text;
    emit textChanged();
}

QString TextPromptDialogState::okLabel() const { return QStringLiteral("OK"); }

QString TextPromptDialogState::cancelLabel() const { return t(QStringLiteral("Hủy")); }

void TextPromptDialogState::confirm() { finish(m_text.trimmed()); }

void TextPromptDialogState::submit() { finish(m_text); }
