// Any bytes as a request to the mobile server: the request line is read, its path resolved, and
// every file found is one of the regular files of the served folder, never what lies beside it or
// what a link inside points to.
#include "HTTPConnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

struct Served
{
    QTemporaryDir dir;
    QString root;
    QSet<QString> inside;

    Served()
    {
        if (!dir.isValid())
            std::abort();
        const QString base = QFileInfo(dir.path()).canonicalFilePath();
        root = base + QStringLiteral("/mobile");
        QDir().mkpath(root + QStringLiteral("/sous/plus"));
        for (const QString& name : {QStringLiteral("/index.html"), QStringLiteral("/cinovaxel_mobile.data"),
                                    QStringLiteral("/sous/index.html"), QStringLiteral("/sous/plus/a b%.txt"),
                                    QStringLiteral("/A.txt"), QStringLiteral("/\u00e9t\u00e9.txt")}) {
            QFile f(root + name);
            if (!f.open(QIODevice::WriteOnly))
                std::abort();
        }
        QFile secret(base + QStringLiteral("/secret.txt"));
        if (!secret.open(QIODevice::WriteOnly))
            std::abort();
        QFile::link(base + QStringLiteral("/secret.txt"), root + QStringLiteral("/lien"));
        QFile::link(base, root + QStringLiteral("/sous/haut"));
        // The regular files of the folder, links not followed.
        QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            if (!info.isSymLink())
                inside.insert(info.absoluteFilePath());
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Served served;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    if (const auto decoded = HTTPConnection::ConvertURLString(bytes)) {
        for (const QChar c : *decoded)
            if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QLatin1Char('%'))
                std::abort();
    }

    const HTTPConnection::Ligne ligne = HTTPConnection::LireLigne(bytes);
    if (ligne.etat != HTTPConnection::Ligne::Etat::Complete)
        return 0;
    if (ligne.methode.contains('\r') || ligne.methode.contains('\n') || ligne.chemin.contains('\r') ||
        ligne.chemin.contains('\n') || ligne.chemin.size() > HTTPConnection::kLigneMax)
        std::abort();
    const auto found = HTTPConnection::GetHTTPFileFromPath(served.root, ligne.chemin);
    if (found && !served.inside.contains(*found))
        std::abort();
    return 0;
}
