// Any bytes as the version file and as the script catalogue: no crash, no hang; a newer version
// is announced only when the outcome says so, and no proposed script name leads outside the
// script folder.
#include "cvxScriptCatalogue.h"
#include "cvxVersionCheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// The file closes when it goes out of scope, so the bytes are flushed before the caller hands the
// path to a reader.
bool writeBytes(const QString& path, const uint8_t* data, size_t size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // QCoreApplication keeps references to argc and argv, so both must live as long as the static
    // app.
    static int argc = 1;
    static char name[] = "fuzz_update_files";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir work;
    // Built once and kept for every input: one active script at version 1.0.0 gives Compare an
    // installed script to meet.
    static const QString scripts = [] {
        const QString folder = work.path() + QStringLiteral("/scripts");
        QDir().mkpath(folder + QStringLiteral("/Actifs"));
        QDir().mkpath(folder + QStringLiteral("/Inactifs"));
        QFile mine(folder + QStringLiteral("/Actifs/Mine.XML"));
        if (mine.open(QIODevice::WriteOnly))
            mine.write("<script><informations_script><version_script>1.0.0</version_script>"
                       "</informations_script></script>");
        return folder;
    }();
    const QString file = work.path() + QStringLiteral("/input.xml");
    if (!writeBytes(file, data, size))
        return 0;

    cvxVersionCheck check;
    const cvxVersionCheck::Outcome outcome = check.readFile(file, QStringLiteral("3.10.0"));
    // Fails in both directions: a flag set without a Newer outcome, or a Newer outcome without the
    // flag.
    if (check.VersionAffiche != (outcome == cvxVersionCheck::Outcome::Newer))
        std::abort();

    const QString root = QFileInfo(scripts).canonicalFilePath();
    for (const cvxScriptProposal& script : cvxScriptCatalogue::Compare(file, scripts)) {
        // cleanPath folds "..": a name of "../../x" would end as x.XML beside the scripts folder
        // and lose the prefix tested below.
        const QString target =
            QDir::cleanPath(scripts + QStringLiteral("/Actifs/") + script.name + QStringLiteral(".XML"));
        if (script.name.contains(QLatin1Char('/')) || script.name.contains(QLatin1Char('\\')) ||
            !target.startsWith(scripts + QStringLiteral("/Actifs/")))
            std::abort();
        // canonicalFilePath resolves links and is empty for a file that does not exist, so a
        // proposed path must also exist. The added slash keeps a sibling such as "scripts2" from
        // matching.
        if (!script.path.isEmpty() && !QFileInfo(script.path).canonicalFilePath().startsWith(root + QLatin1Char('/')))
            std::abort();
    }
    return 0;
}
