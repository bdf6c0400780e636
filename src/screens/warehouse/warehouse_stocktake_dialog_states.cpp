/*
 * Builds the requests that open two dialogs, and closes the paste dialog with its text.
 */
#include "warehouse_stocktake_dialog_states.h"

DialogRequest<QString> WarehouseStocktakePasteDialogState::request()
{
    DialogRequest<QString> out;
    out.key = kKey;
    out.makeState = []() -> DialogState * { return new WarehouseStocktakePasteDialogState; };
    return out;
}

void WarehouseStocktakePasteDialogState::confirm()
{
    const QString text = m_text.text();
    // Trimming only decides whether the text is blank; what is handed on keeps its outer tabs and
    // line breaks.
    finish(text.trimmed().isEmpty() ? QVariant() : QVariant(text));
}

DialogRequest<QString> WarehouseStocktakeLeaveDialogState::request()
{
    DialogRequest<QString> out;
    out.key = kKey;
    out.makeState = []() -> DialogState * { return new WarehouseStocktakeLeaveDialogState; };
    return out;
}
