// Any status and body as the site's answer at any step of a publishing run: no crash, no hang, the
// step stays one of the run's, at most one request goes out, and neither the access code nor the
// login's password ever shows in a log line.
#include "cvxPublishClient.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

const qint64 kSteps[] = {0, 1, 3, 4, 20, 100, 101, 2};
const int kStatuses[] = {200, 401, 412, 424, 404, 500, 599, 0};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_publish_reply";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    if (size < 1)
        return 0;
    const qint64 step = kSteps[data[0] & 7];
    const int status = kStatuses[(data[0] >> 3) & 7];
    const QByteArray body(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    cvxPublishClient client;
    cvxPublishSettings settings;
    // No scheme: whatever the answer leads to is refused before it reaches the network.
    settings.urlSite = QStringLiteral("site");
    settings.codeAcces = QStringLiteral("C0DE-never-logged");
    settings.htMotDePasse = QStringLiteral("PW-never-logged");
    settings.repertoireAffiches = QStringLiteral("posters");
    settings.dbTableFilms = QStringLiteral("movies");
    settings.formatDates = QStringLiteral("JJ/MM/AAAA");
    client.setSettings(settings);
    client.etapeControle = step;
    client.process = {{QStringLiteral("1"), QStringLiteral("DELETE")}};
    QObject::connect(&client, &cvxPublishClient::ligne, [](int kind, const QString& text) {
        if (kind < 0 || kind > 4 || text.contains(u"never-logged"))
            std::abort();
    });
    client.URLConnectionREST_FileReceived(QStringLiteral("site/rest/api.php"), status, body);
    // The refusal of a next request comes as a queued call: let it run before the client goes.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    switch (client.etapeControle) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 20:
    case 100:
    case 101:
        break;
    default:
        std::abort();
    }
    return 0;
}
