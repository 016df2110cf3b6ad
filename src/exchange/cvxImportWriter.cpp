#include "cvxImportWriter.h"

#include "CommunTextes.h"
#include "cvxDBBorrowerList.h"
#include "cvxDBRecord.h"
#include "cvxDBSchema.h"
#include "cvxDatabase.h"
#include "cvxNfo.h"
#include "lsCommuns.h"
#include "lsImporter.h"
#include "lsRechercheInternet.h"

#include <QDebug>
#include <QDir>

#include <utility>

namespace cvxImport {

namespace {

const QString kSansTitre = QStringLiteral("(Sans titre)");

// The plain text fields, stored as the entry has them.
const char* const kPlainFields[] = {
    "TitreVO",   "Genre",      "Pays",         "Synopsis",   "Commentaires",
    "Langues",   "SousTitres", "Audio",        "Bonus",      "Support",
    "Edition",   "Reference",  "BAChemin",     "BAType",     "MediaChemin",
    "MediaType", "EntreeType", "EntreeSource", "SortieType", "SortieDestinataire",
};

Poster readPoster(const QString& nativePath)
{
    if (nativePath.isEmpty())
        return {};
    return ReadPosterFile(QDir::fromNativeSeparators(nativePath));
}

// A price with either decimal mark: "12,50" and "12.50" are both 12.5.
double price(QString text)
{
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    return LeadingNumber(text);
}

QString sqlError(const cvxDatabase& db)
{
    return lsCommuns::kErreurSQL() + QLatin1Char(' ') + db.errorMessage() + QLatin1Char('(') +
           QString::number(db.errorCode()) + QLatin1Char(')');
}

} // namespace

Writer::Writer(const Data& data, Report& report, ProfileSettings settings)
    : m_data(data)
    , m_report(report)
    , m_settings(std::move(settings))
{
}

void Writer::FillRecord(cvxDBRecord& record, const Film& film) const
{
    const auto has = [&film](const char* key) {
        return film.contains(QLatin1String(key));
    };
    const auto value = [&film](const char* key) {
        return film.value(QLatin1String(key));
    };
    const auto set = [&record](const char* field, const QVariant& v) {
        (void)record.SetValue(QLatin1String(field), v);
    };

    set("TitreVF", has("TitreVF") ? value("TitreVF") : kSansTitre);
    for (const char* field : kPlainFields)
        set(field, value(field));
    for (const char* field : {"Acteurs", "Realisateurs"})
        set(field, value(field).replace(QLatin1Char('\n'), QLatin1Char('\r')));
    set("Zone", has("Zone") ? value("Zone") : m_settings.zone);
    set("EntreeDate", has("EntreeDate") ? value("EntreeDate") : QStringLiteral("0000-00-00"));
    set("SortieDate", has("SortieDate") ? value("SortieDate") : QStringLiteral("0000-00-00"));
    set("EntreePrix", price(value("EntreePrix")));
    set("SortiePrix", price(value("SortiePrix")));

    QString sortie = has("Sortie") ? value("Sortie") : QStringLiteral("NON");
    if (sortie.toUpper() == QLatin1String("SORTI"))
        sortie = QStringLiteral("OUI");
    set("Sortie", sortie);
    set("FilmVu", has("FilmVu") ? value("FilmVu").toUpper() : QStringLiteral("OUI"));

    if (!has("NombreSupport")) {
        set("NombreSupport", qint64(1));
    } else {
        const double x = LeadingNumber(value("NombreSupport"));
        set("NombreSupport", x < 999 ? NumberText(x) : QStringLiteral("1"));
    }
    if (has("Annee")) {
        const double x = LeadingNumber(value("Annee"));
        if (x > 1800 && x < 2100)
            set("Annee", NumberText(x));
    }
    if (has("Duree")) {
        const double x = LeadingNumber(value("Duree"));
        if (x < 9999)
            set("Duree", NumberText(x));
    }
    const double note = has("Note") ? LeadingNumber(value("Note")) : 0;
    set("Note", note > 0 && note <= 10 ? NumberText(note) : m_settings.note);
}

Poster Writer::FullPoster(const Film& film) const
{
    // The thumbnail only tells that the reader found a poster; the one stored is read again whole.
    if (film.Affiche.isNull())
        return {};
    if (!film.ScanDiskCoverPath.isEmpty())
        return readPoster(film.ScanDiskCoverPath);
    if (!film.AMCCoverPath.isEmpty())
        return readPoster(film.AMCCoverPath);
    return m_posters->ReadPoster(static_cast<qint64>(LeadingNumber(film.value(QStringLiteral("ID")))));
}

void Writer::PostEnd()
{
    m_report.AddMessage(lsImporter::kImportationTerminee(), IconInfo);
    m_report.AddMessage(Commun::LibelleDynamique(lsImporter::kFilmsImportes(), QString::number(m_counts.films)),
                        IconNone);
    m_report.AddMessage(Commun::LibelleDynamique(lsImporter::kEmpruntsImportes(), QString::number(m_counts.loans)),
                        IconNone);
    m_report.AddMessage(Commun::LibelleDynamique(lsImporter::kAffichesImportees(), QString::number(m_counts.posters)),
                        IconNone);
}

void Writer::ImportDatabase()
{
    const qint64 n = m_data.FilmsImport.size();
    cvxDatabase db;
    cvxDBRecord record;
    cvxDBBorrowerList loans;
    m_counts = {};
    m_report.AddMessage(lsImporter::kDebutImportation(), IconInfo);
    db.SetTempFolder(m_settings.tempFolder);
    if (db.ConnectDatabase(m_settings.type, m_settings.fileName, m_settings.host, m_settings.port, m_settings.base,
                           m_settings.user, m_settings.password, m_settings.prefix) == cvxDatabase::DBOpenError) {
        // Every film would fail the same way: one line says it, and nothing was imported.
        qDebug().noquote() << QStringLiteral("Import de ") + sqlError(db);
        m_report.AddMessage(sqlError(db), IconError);
        return;
    }

    // What the open commit holds; it counts only once the commit has kept it.
    WriteCounts pending;
    bool batch = db.StartTransaction();
    const auto commit = [&] {
        if (batch && !db.CommitTransaction()) {
            qDebug().noquote() << QStringLiteral("Import de ") + sqlError(db);
            m_report.AddMessage(sqlError(db), IconError);
            pending = {};
        }
        m_counts.films += pending.films;
        m_counts.loans += pending.loans;
        m_counts.posters += pending.posters;
        pending = {};
        batch = false;
    };

    m_posters = std::make_unique<PosterFolder>(QDir::fromNativeSeparators(m_data.parameter(kPosterPath).toString()));
    // The posters of the next few films are read together while the films before them are
    // stored: few enough that large posters don't fill the memory.
    constexpr qint64 kBatch = 64;
    std::vector<Poster> ahead;
    for (qint64 i = 0; i < n; ++i) {
        if (i % kBatch == 0)
            ahead = ParallelMap<Poster>(std::min(kBatch, n - i), [this, i](qsizetype j) {
                const Film& f = m_data.FilmsImport.at(i + j);
                return f.Importer ? FullPoster(f) : Poster();
            });
        if (m_report.Cancelled()) {
            commit();
            m_report.AddMessage(lsRechercheInternet::kTraitementInterrompu(), IconError);
            PostEnd();
            return;
        }
        m_report.SetProgression(
            i + 1, n,
            Commun::LibelleDynamique(lsImporter::kImportationEnCours(), QString::number(i + 1), QString::number(n)));
        const Film& film = m_data.FilmsImport.at(i);
        if (!film.Importer)
            continue;
        m_report.AddMessage(
            film.contains(QStringLiteral("TitreVF")) ? film.value(QStringLiteral("TitreVF")) : kSansTitre, IconNone);
        record.Clear();
        FillRecord(record, film);
        Poster poster = std::move(ahead[size_t(i % kBatch)]);
        record.Affiche = std::move(poster.picture);

        const QString sourceID = film.value(QStringLiteral("ID"));
        const QList<Loan>* filmLoans = nullptr;
        if (m_data.EmpruntsImport && film.contains(QStringLiteral("ID"))) {
            const auto it = m_data.EmpruntsImport->constFind(sourceID);
            if (it != m_data.EmpruntsImport->cend())
                filmLoans = &*it;
        }
        if (filmLoans) {
            loans.clear();
            for (qsizetype m = 0; m < filmLoans->size(); ++m) {
                const Loan& entry = filmLoans->at(m);
                cvxDBBorrower loan;
                loan.setEmprunteur(entry.value(QStringLiteral("Emprunteur")).toString());
                loan.setDateEmprunt(entry.value(QStringLiteral("DateEmprunt")).toString());
                loan.setDateRetour(entry.value(QStringLiteral("DateRetour")).toString());
                loans.setValue(QString::number(m), loan);
            }
        }
        (void)db.AddRecordWithJpeg(record, filmLoans ? &loans : nullptr, poster.jpeg);
        if (db.errorCode() == 0) {
            ++pending.films;
            pending.loans += filmLoans ? filmLoans->size() : 0;
            pending.posters += record.Affiche.isNull() && poster.jpeg.isEmpty() ? 0 : 1;
        } else {
            qDebug().noquote() << QStringLiteral("Import de ") + sqlError(db);
            m_report.AddMessage(sqlError(db), IconError);
        }
        if (batch && pending.films >= filmsPerCommit) {
            commit();
            batch = db.StartTransaction();
        }
    }
    commit();
    PostEnd();
}

} // namespace cvxImport
