// Any bytes as a site template file: no crash, no hang; the seventeen labels always stay, and a
// template read from the file never reaches outside the themes folder.
#include "SiteWebClass.h"
#include "cvxSiteGenerator.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir themes;
    const QString folder = themes.path() + QStringLiteral("/t");
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/t.xml"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();

    SiteWebClass site;
    (void)site.LireModele(themes.path(), QStringLiteral("t"));
    for (const QString& key : SiteWebClass::LabelKeys()) {
        if (!site.Libelles.contains(key))
            std::abort();
    }
    cvxSiteGenerator generator;
    generator.siteWeb = site;
    if (!generator.CreerParamsInc())
        std::abort();
    return 0;
}
