#pragma once

#include "MPref2.h"
#include "cvxDBRecord.h"
#include "cvxDatabase.h"
#include "cvxDatabaseTestSupport.h"
#include "cvxPrintEngine.h"
#include "cvxPrintJob.h"
#include "cvxQStringPrinter.h"
#include "cvxSettingsTable.h"
#include "cvxStartPreferences.h"
#include "cvxTestEnvironment.h"
#include "cvxWidgetGrab.h"

#include <QImage>
#include <QLabel>
#include <QPageSize>
#include <QPdfWriter>
#include <QPixmap>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>

namespace cvxPrintTest {

// The settings store with one profile "Films" (the default), over a SQLite file.
inline void initProfile(const QString& dbFile, const QString& formatDates = QStringLiteral("JJ/MM/AAAA"))
{
    ASSERT_TRUE(cvxTest::startPreferences().isEmpty());
    cvxSettingsTable profile;
    profile.insert(QStringLiteral("preferences_generales/format_dates"), formatDates);
    profile.insert(QStringLiteral("database/type"), QStringLiteral("RealSQL"));
    profile.insert(QStringLiteral("database/filename"), dbFile);
    ASSERT_TRUE(MPref2::PreferencesAddProfilTable(QStringLiteral("Films"), profile));
    MPref2::PreferencesSetGlobalValue(QStringLiteral("profil_defaut"), QStringLiteral("Films"));
}

inline QString newDatabase(const QString& name = QStringLiteral("films.data"))
{
    return cvxDatabaseTest::newFilmDatabase(name);
}

// A job over a SQLite file, as the window would make it, printing every film in a list.
inline cvxPrintJob sqliteJob(const QString& file)
{
    cvxPrintJob job;
    job.database.type = QStringLiteral("RealSQL");
    job.database.filename = file;
    job.nomTheme = QStringLiteral("ID - Titre VF - Titre VO");
    job.titre = QStringLiteral("Ma collection");
    job.today = QDate(2026, 12, 16);
    job.profilDefaut = QStringLiteral("Films");
    job.afficherSorties = true;
    return job;
}

// Prints the job to a PDF file of that page size (points) and resolution; errors are collected.
struct PdfRun
{
    QString path;
    cvxPrintEngine::Outcome outcome = cvxPrintEngine::Outcome::Failed;
    QList<cvxError> errors;
    double echelle = 0;
    qint64 hauteur = 0, largeur = 0, limite = 0;
};

inline PdfRun printToPdf(const cvxPrintJob& job, const QString& name, QSizeF pagePoints = {300, 300},
                         int resolution = 72)
{
    PdfRun run;
    run.path = cvxTest::tempPath(name);
    QPdfWriter writer(run.path);
    writer.setResolution(resolution);
    writer.setPageSize(QPageSize(pagePoints, QPageSize::Point, {}, QPageSize::ExactMatch));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    cvxPrintEngine engine(job);
    engine.onError = [&run](const cvxError& e) {
        run.errors.append(e);
    };
    run.outcome = engine.Imprimer(&writer);
    run.echelle = engine.echelle;
    run.hauteur = engine.imprimante_hauteur;
    run.largeur = engine.imprimante_largeur;
    run.limite = engine.LimiteBasse();
    return run;
}

// pdftotext -layout, all pages or one page.
inline QString pdfText(const QString& pdf, int page = 0)
{
    QStringList args{QStringLiteral("-layout")};
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    args << pdf << QStringLiteral("-");
    return QString::fromUtf8(cvxTest::runProgram(QStringLiteral("pdftotext"), args));
}

inline int pdfPages(const QString& pdf)
{
    const QString info = QString::fromUtf8(cvxTest::runProgram(QStringLiteral("pdfinfo"), {pdf}));
    for (const QString& line : info.split(u'\n'))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

// The words of the text that are among the given ones, in the order they appear.
inline QStringList inOrder(const QString& text, const QStringList& words)
{
    const QSet<QString> wanted(words.begin(), words.end());
    QStringList found;
    for (const QString& w : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        if (wanted.contains(w))
            found << w;
    return found;
}

// Keeps a page of the PDF as <build>/test-screenshots/<name>.png (50 dpi), for a developer to look at.
inline void keepPage(const QString& pdf, int page, const QString& name)
{
    const QString png = cvxTest::tempPath(QStringLiteral("page-") + name);
    (void)cvxTest::runProgram(QStringLiteral("pdftoppm"),
                              {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-png"), QStringLiteral("-f"),
                               QString::number(page), QStringLiteral("-l"), QString::number(page),
                               QStringLiteral("-singlefile"), pdf, png});
    const QImage image(png + QStringLiteral(".png"));
    QLabel label;
    label.setPixmap(QPixmap::fromImage(image));
    label.resize(image.size());
    (void)cvxTest::grabToPng(&label, name);
}

} // namespace cvxPrintTest
