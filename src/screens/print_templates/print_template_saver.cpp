#include "print_template_saver.h"

#include "api_client.h"
#include "models/print_config.h"
#include "services/api/settings_api.h"
#include "ui/launch.h"

#include <qcoro/qcorosignal.h>

#include <algorithm>

Json PrintTemplateSnapshot::body() const
{
    Json out = Json::object();
    out["kind"] = sstr(kind);
    out["template"] = templ;
    out["printLang"] = sstr(printLang);
    if (kind == u"bill")
        out["bill"] = bill;
    else
        out["labels"] = labels;
    return out;
}

std::shared_ptr<PrintTemplateSaver> PrintTemplateSaver::forApi(ApiServiceSettingsApi &api)
{
    static std::weak_ptr<PrintTemplateSaver> last;
    // Only one still sending matters: a new panel must not read the settings before it lands.
    if (auto alive = last.lock(); alive && alive->m_busy && &alive->m_api == &api)
        return alive;
    std::shared_ptr<PrintTemplateSaver> made(new PrintTemplateSaver(api),
                                             [](PrintTemplateSaver *saver) { saver->deleteLater(); });
    last = made;
    return made;
}

void PrintTemplateSaver::submit(PrintTemplateSnapshot snapshot)
{
    // The newest language is the one chosen: waiting snapshots carry it too.
    for (PrintTemplateSnapshot &waiting : m_waiting)
        waiting.printLang = snapshot.printLang;
    const auto same = std::find_if(m_waiting.begin(), m_waiting.end(),
                                   [&snapshot](const PrintTemplateSnapshot &w) { return w.kind == snapshot.kind; });
    if (same != m_waiting.end())
        *same = std::move(snapshot);
    else
        m_waiting.push_back(std::move(snapshot));
    if (!m_busy) {
        m_busy = true;
        launch(drain(shared_from_this()));
    }
}

QCoro::Task<> PrintTemplateSaver::whenIdle()
{
    // Held across the wait: the last holder may let go meanwhile.
    const std::shared_ptr<PrintTemplateSaver> self = shared_from_this();
    while (self->m_busy)
        co_await qCoro(self.get(), &PrintTemplateSaver::idle);
}

QCoro::Task<> PrintTemplateSaver::drain(std::shared_ptr<PrintTemplateSaver> self)
{
    // Whatever ends the loop (a failure other than the server's included), the saver is idle after.
    struct IdleAtEnd
    {
        PrintTemplateSaver *saver;
        ~IdleAtEnd()
        {
            saver->m_waiting.clear();
            saver->m_busy = false;
            emit saver->idle();
        }
    } idleAtEnd{self.get()};
    while (!self->m_waiting.empty()) {
        const PrintTemplateSnapshot snapshot = std::move(self->m_waiting.front());
        self->m_waiting.pop_front();
        emit self->sending(snapshot.kind);
        PrintTemplateSaveResult result;
        result.kind = snapshot.kind;
        result.printLang = snapshot.printLang;
        try {
            const Json body = snapshot.body();
            const Json reply = co_await self->m_api.autoSavePrintTemplate(body);
            result.ok = true;
            result.config = printCopyMap(at(reply, "print_config"));
        } catch (const ApiException &e) {
            QString text = e.message;
            if (const qsizetype prefix = text.indexOf(QLatin1String("Exception: ")); prefix >= 0)
                text.remove(prefix, 11);
            result.error = text;
        }
        result.more = !self->m_waiting.empty();
        result.kindWaits = std::any_of(self->m_waiting.begin(), self->m_waiting.end(),
                                       [&result](const PrintTemplateSnapshot &w) { return w.kind == result.kind; });
        emit self->replied(result);
    }
}
