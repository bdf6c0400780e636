/*
 * Builds the title and rows once from the printer list and ends the dialog with the chosen row's
 * name.
 */
#include "printer_editor_chooser_dialog_state.h"

#include "printer_registry_rules.h"

PrinterEditorChooserDialogState::PrinterEditorChooserDialogState(const Json &systemPrinters, QObject *parent)
    : DialogState(parent), m_title(PrinterRegistryRules::chooserTitle(systemPrinters)),
      m_rows(PrinterRegistryRules::chooserRows(systemPrinters))
{
}

DialogRequest<QString> PrinterEditorChooserDialogState::request(Json systemPrinters)
{
    DialogRequest<QString> out;
    out.key = kKey;
    // Captures its own copy of the list, because the state is made later, when this function's
    // argument is gone.
    out.makeState = [systemPrinters]() -> DialogState * { return new PrinterEditorChooserDialogState(systemPrinters); };
    return out;
}

void PrinterEditorChooserDialogState::choose(int row)
{
    // An out-of-range row is ignored and the dialog stays open.
    if (row >= 0 && row < m_rows.size())
        finish(m_rows.at(row).toMap().value(QStringLiteral("name")).toString());
}
