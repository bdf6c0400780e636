// The empty-import placeholder in the component gallery (scripts/shot warehouse/excel-import): the
// purchase receipt's template link, the import button and the hint.
#include "kv_excel_empty_import_state.h"
#include "services/api_service.h"
#include "ui/app_shell.h"
#include "ui/screen_context.h"
#include "ui/screen_registry.h"

namespace {

const ScreenRegistration excelImportRegistration({
    .key = QStringLiteral("warehouse/excel-import"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Warehouse/KvExcelImportGallery.qml")),
    .kind = ViewKind::Component,
    .makeState = [](const ScreenContext &context, const QVariantMap &) -> QObject * {
        return new KvExcelEmptyImportState(context.api().warehouse(), context.shell().messenger(),
                                           KvTemplateKind::purchaseIn);
    },
    .shotSize = QSize(1366, 768),
});

} // namespace
