#include "cvxImportWriter.h"

#include "CommunImages.h"
#include "CommunTextes.h"
#include "CommunValeurs.h"
#include "cvxDBBorrowerList.h"
#include "cvxDBRecord.h"
#include "cvxDBSchema.h"
#include "cvxDatabase.h"
#include "cvxMemory.h"
#include "cvxNfo.h"
#include "cvxPosterCodec.h"
#include "cvxRunTally.h"
#include "cvxThreads.h"
#include "lsCommuns.h"
#include "lsImporter.h"
#include "lsRechercheInternet.h"

#include <QDir>
#include <QLoggingCategory>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <functional>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

Q_LOGGING_CATEGORY(lcImport, "cvx.exchange.import", QtInfoMsg)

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

QString title(const Film& film)
{
    return film.contains(QStringLiteral("TitreVF")) ? film.value(QStringLiteral("TitreVF")) : kSansTitre;
}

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

QString sqlError(const cvxError& error)
{
    return lsCommuns::kErreurSQL() + QLatin1Char(' ') + error.message + QLatin1Char('(') + QString::number(error.code) +
           QLatin1Char(')');
}

// A film made ready to store: its record filled and its poster read, a decoded one encoded.
struct Ready
{
    cvxDBRecord record;
    Poster poster;
    // Why the film goes without the poster it has, naming the file; empty when it has it.
    QString posterFailure;
};

// The films ahead made ready on a few threads while the films before them are stored: at most a
// window of films ahead, so that large posters don't fill the memory. The threads live as long as
// the run; a thread started for every few films cost more than the reads. When no thread can
// start, the taker makes each film itself.
class ReadyQueue
{
public:
    ReadyQueue(qint64 count, std::function<Ready(qint64)> make)
        : m_make(std::move(make))
        , m_count(count)
    {
        const size_t threads = cvxThreads::count(size_t(count), 1, 4);
        for (size_t t = 0; t < threads; ++t)
            m_makers += m_threads.start([this] { work(); }) ? 1 : 0;
    }

    ~ReadyQueue()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_room.notify_all();
    }

    ReadyQueue(const ReadyQueue&) = delete;
    ReadyQueue& operator=(const ReadyQueue&) = delete;

    // Film i, once ready; films are taken in order. What a maker threw is thrown here.
    Ready Take(qint64 i)
    {
        if (m_makers == 0)
            return m_make(i);
        const size_t slot = size_t(i % kWindow);
        std::unique_lock lock(m_mutex);
        if (!m_ready[slot]) {
            m_awaited = i;
            m_readyOne.wait(lock, [&] { return m_ready[slot] || m_error; });
            m_awaited = -1;
            if (!m_ready[slot])
                std::rethrow_exception(m_error);
        }
        Ready ready = std::move(m_slots[slot]);
        m_ready[slot] = false;
        m_taken = i + 1;
        // The makers are woken for a stretch of room at a time, not for every film.
        const bool wake = m_taken % kStretch == 0;
        lock.unlock();
        if (wake)
            m_room.notify_all();
        return ready;
    }

private:
    static constexpr qint64 kWindow = 128;
    static constexpr qint64 kStretch = 16;

    void work()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            // Film i takes the slot of film i - kWindow, which was taken already.
            m_room.wait(lock, [&] { return m_stop || m_next >= m_count || m_next < m_taken + kWindow; });
            if (m_stop || m_next >= m_count)
                return;
            const qint64 i = m_next++;
            lock.unlock();
            Ready ready;
            try {
                ready = m_make(i);
            } catch (...) {
                lock.lock();
                m_error = std::current_exception();
                m_stop = true;
                m_readyOne.notify_one();
                m_room.notify_all();
                return;
            }
            lock.lock();
            m_slots[size_t(i % kWindow)] = std::move(ready);
            m_ready[size_t(i % kWindow)] = true;
            if (m_awaited == i)
                m_readyOne.notify_one();
        }
    }

    const std::function<Ready(qint64)> m_make;
    std::mutex m_mutex;
    std::condition_variable m_room;     // the makers wait for room in the window
    std::condition_variable m_readyOne; // the writer waits for the film it takes
    std::vector<Ready> m_slots = std::vector<Ready>(size_t(kWindow));
    std::array<bool, kWindow> m_ready{};
    const qint64 m_count;
    qint64 m_next = 0;
    qint64 m_taken = 0;
    qint64 m_awaited = -1;
    bool m_stop = false;
    std::exception_ptr m_error;
    unsigned m_makers = 0;
    cvxThreads::Group m_threads; // last: joined before the members the makers use go
};

} // namespace

Writer::Writer(const Data& data, Report& report, ProfileSettings settings)
    : m_data(data)
    , m_report(report)
    , m_settings(std::move(settings))
{
}

namespace {

// A record field with the entry's column of the same name, both looked up once.
struct Column
{
    QString field;
    int column;
};

Column column(const char* name)
{
    Q_ASSERT(FilmKeyIndex(QLatin1StringView(name)) >= 0);
    return {QString::fromLatin1(name), FilmKeyIndex(QLatin1StringView(name))};
}

} // namespace

void Writer::FillRecord(cvxDBRecord& record, const Film& film) const
{
    static const std::vector<Column> plain = [] {
        std::vector<Column> columns;
        for (const char* name : kPlainFields)
            columns.push_back(column(name));
        return columns;
    }();
    static const Column titreVF = column("TitreVF"), acteurs = column("Acteurs"), realisateurs = column("Realisateurs"),
                        zone = column("Zone"), entreeDate = column("EntreeDate"), sortieDate = column("SortieDate"),
                        entreePrix = column("EntreePrix"), sortiePrix = column("SortiePrix"),
                        sortieColumn = column("Sortie"), filmVu = column("FilmVu"),
                        nombreSupport = column("NombreSupport"), annee = column("Annee"), duree = column("Duree"),
                        noteColumn = column("Note");
    const auto has = [&film](const Column& c) {
        return film.hasColumn(c.column);
    };
    const auto value = [&film](const Column& c) {
        return film.column(c.column);
    };
    const auto set = [&record](const Column& c, const QVariant& v) {
        (void)record.SetValue(c.field, v);
    };

    set(titreVF, has(titreVF) ? value(titreVF) : kSansTitre);
    for (const Column& c : plain)
        set(c, value(c));
    for (const Column* c : {&acteurs, &realisateurs})
        set(*c, Commun::LignesCR(value(*c)));
    set(zone, has(zone) ? value(zone) : m_settings.zone);
    set(entreeDate, has(entreeDate) ? value(entreeDate) : QStringLiteral("0000-00-00"));
    set(sortieDate, has(sortieDate) ? value(sortieDate) : QStringLiteral("0000-00-00"));
    set(entreePrix, price(value(entreePrix)));
    set(sortiePrix, price(value(sortiePrix)));

    // The flags are stored as the database's check wants them: "OUI" or "NON", upper case.
    const auto drapeau = [&](const Column& c, const char* absent, bool sorti) {
        if (!has(c))
            return QString::fromLatin1(absent);
        const QString v = value(c).trimmed().toUpper();
        return QString::fromLatin1(v == QLatin1String("OUI") || (sorti && v == QLatin1String("SORTI")) ? "OUI" : "NON");
    };
    set(sortieColumn, drapeau(sortieColumn, "NON", true));
    set(filmVu, drapeau(filmVu, "OUI", false));

    if (!has(nombreSupport)) {
        set(nombreSupport, qint64(1));
    } else {
        const double x = LeadingNumber(value(nombreSupport));
        set(nombreSupport, x < 999 ? NumberText(x) : QStringLiteral("1"));
    }
    if (has(annee)) {
        const double x = LeadingNumber(value(annee));
        if (x > 1800 && x < 2100)
            set(annee, NumberText(x));
    }
    if (has(duree)) {
        const double x = LeadingNumber(value(duree));
        if (x < 9999)
            set(duree, NumberText(x));
    }
    const double note = has(noteColumn) ? LeadingNumber(value(noteColumn)) : 0;
    set(noteColumn, note > 0 && note <= 10 ? NumberText(note) : m_settings.note);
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
    // The write-out holds the reserve as the read does: without it whole, it doesn't start.
    bool outOfMemory = false;
    try {
        cvxMemory::HoldReserve();
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
    }
    db.SetTempFolder(m_settings.tempFolder);

    // The films ticked, by their number in the review, named by their titles: a list and a tally
    // that take room of their own, made under the reserve and looked at film by film. Until the
    // list is had, the tally only counts them, all not imported.
    const auto tickedCount =
        std::count_if(m_data.FilmsImport.cbegin(), m_data.FilmsImport.cend(), [](const Film& f) { return f.Importer; });
    cvxRunTally tally{qint64(tickedCount)};
    // Looked up before memory may run short, to be told then.
    const cvxError shortage{0, {}, lsCommuns::kPlusDeMemoire(), {}};
    const auto runOutOfMemory = [&] {
        outOfMemory = true;
        tally.Stop(shortage);
    };
    if (!outOfMemory) {
        try {
            QList<qint64> ticked;
            ticked.reserve(tickedCount);
            for (qint64 i = 0; i < n; ++i)
                if (m_data.FilmsImport.at(i).Importer)
                    ticked << i;
            tally = cvxRunTally(ticked);
            m_notImported = ticked;
            // Read only: a loop that wrote would copy the list the tally shares.
            for (const qint64 i : std::as_const(ticked)) {
                tally.MarkNotDone(i, title(m_data.FilmsImport.at(i)));
                cvxMemory::ThrowIfShort();
            }
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
        }
    }
    if (outOfMemory)
        runOutOfMemory();
    // A profile that can't be opened (another program holds its file) ends the run before its
    // first film, as any failure that would come again for every film does.
    else if (m_settings.database.Connect(db, cvxDatabase::kLongRun) == cvxDatabase::DBOpenError)
        tally.Stop(db.LastError());
    const auto failed = [this](const cvxError& failure, const QString& more = {}) {
        qCWarning(lcImport).noquote() << sqlError(failure) + more;
        m_report.AddMessage(sqlError(failure) + more, IconError);
    };

    // What the open commit holds, and the new ID of its last film; it counts only once the commit
    // has kept it.
    WriteCounts pending;
    QList<qint64> pendingFilms;
    qint64 pendingLast = -1;
    bool batch = !tally.Stopped() && db.StartTransaction();
    const auto keep = [&] {
        tally.MarkDone(pendingFilms);
        m_counts.films += pendingFilms.size();
        m_counts.loans += pending.loans;
        m_counts.posters += pending.posters;
    };
    // A failure is told once: at once when the run goes on, in the run's end when it ends it.
    const auto failedOrStop = [&](const cvxError& failure) {
        tally.Failed(db, failure, failed);
    };
    // A commit whose answer was lost is looked for by its last film. When it can't be read, its
    // films are kept apart, and named in the run's end.
    const auto unanswered = [&](const QList<qint64>& films, qint64 lastID) {
        const cvxError failure = db.LastError();
        return tally.LookAfterLostAnswer(db, lastID, films, failure, failed, failure, failed) ==
               cvxRunTally::Lost::Kept;
    };
    const auto commit = [&] {
        if (tally.Stopped()) {
            // The open commit went with the connection, or memory ran out in it.
            if (batch)
                db.RollbackTransaction();
        } else if (!batch || db.CommitTransaction()) {
            keep();
        } else if (db.WriteOutcomeUnknown()) {
            if (unanswered(pendingFilms, pendingLast))
                keep();
        } else if (db.OutOfMemory()) {
            runOutOfMemory();
        } else {
            failedOrStop(db.LastError());
        }
        pending = {};
        pendingFilms.clear();
        batch = false;
    };

    // The window ahead holds posters as they are stored, not decoded, and each film is looked at
    // once made.
    std::optional<ReadyQueue> ahead;
    const auto make = [this](qint64 i) {
        // Each thread's own, made with its first film.
        thread_local cvxPosterCodec::JpegEncoder encoder;
        const Film& f = m_data.FilmsImport.at(i);
        Ready ready;
        if (f.Importer) {
            FillRecord(ready.record, f);
            ready.poster = FullPoster(f);
            ready.posterFailure = ready.poster.failure;
            if (ready.poster.jpeg.isEmpty() && !ready.poster.picture.isNull()) {
                const QSize size = ready.poster.picture.size();
                QString failure;
                ready.poster.jpeg = encoder.Encode(std::exchange(ready.poster.picture, QImage()), failure);
                if (ready.poster.jpeg.isEmpty())
                    ready.posterFailure =
                        Commun::AfficheOmise(QDir::toNativeSeparators(ready.poster.file), size, failure);
            }
            // The picture is let go: the window ahead holds its bytes alone.
            ready.poster.place.release();
        }
        cvxMemory::ThrowIfShort();
        return ready;
    };
    if (!tally.Stopped()) {
        try {
            m_posters =
                std::make_unique<PosterFolder>(QDir::fromNativeSeparators(m_data.parameter(kPosterPath).toString()));
            cvxMemory::ThrowIfShort();
            ahead.emplace(n, make);
        } catch (const std::bad_alloc&) {
            runOutOfMemory();
        }
    }
    const QString importing = lsImporter::kImportationEnCours(); // looked up once
    // Memory that runs out for a film ends the run as a lasting failure does: the open commit is
    // given up, and what was kept before is told. The shortage is looked at between films, before
    // a commit and before the last one: docs/decisions/memory.md.
    for (qint64 i = 0; i < n && !tally.Stopped(); ++i) {
        try {
            Ready ready = ahead->Take(i);
            cvxMemory::ThrowIfShort();
            Poster& poster = ready.poster;
            if (m_report.Cancelled()) {
                commit();
                m_notImported = tally.NotDone();
                m_report.AddMessage(lsRechercheInternet::kTraitementInterrompu(), IconError);
                PostEnd();
                return;
            }
            m_report.SetProgression(i + 1, n,
                                    Commun::LibelleDynamique(importing, QString::number(i + 1), QString::number(n)));
            const Film& film = m_data.FilmsImport.at(i);
            if (!film.Importer)
                continue;
            m_report.AddMessage(title(film), IconNone);
            if (!ready.posterFailure.isEmpty())
                m_report.AddMessage(ready.posterFailure, IconAlert);
            record = std::move(ready.record);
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
            const qint64 newID = db.AddRecordWithJpeg(record, filmLoans ? &loans : nullptr, poster.jpeg);
            // The library's own lack of memory may have taken the open commit with it.
            if (db.OutOfMemory())
                throw std::bad_alloc();
            bool added = db.errorCode() == 0;
            // Outside a batch each film has its own commit, which may go unanswered.
            const bool unknown = !added && !batch && db.WriteOutcomeUnknown();
            if (unknown)
                added = unanswered({i}, db.UnansweredAddID());
            if (added) {
                pending.loans += filmLoans ? filmLoans->size() : 0;
                pending.posters += record.Affiche.isNull() && poster.jpeg.isEmpty() ? 0 : 1;
                pendingFilms << i;
                pendingLast = unknown ? db.UnansweredAddID() : newID;
                if (!batch)
                    commit();
            } else if (tally.Stopped() || db.FailureLasts()) {
                // Every film left would fail the same way: the run ends, told once below.
                tally.Stop(db.LastError());
                break;
            } else if (!unknown) {
                failed(db.LastError());
            }
            if (batch && pendingFilms.size() >= filmsPerCommit) {
                cvxMemory::ThrowIfShort();
                commit();
                if (tally.Stopped())
                    break;
                batch = db.StartTransaction();
            }
        } catch (const std::bad_alloc&) {
            runOutOfMemory();
        }
    }
    if (!tally.Stopped() && cvxMemory::Short()) {
        runOutOfMemory();
    }
    commit();
    // The films ahead let go before the end is told.
    ahead.reset();
    record = {};
    loans.clear();
    // The films not done and those kept apart, counted and named in one line: after a stop, behind
    // the failure that ended the run. Where there is no room for their list, the count is told
    // without their names.
    QList<qint64> notDone;
    QList<qint64> keptApart;
    try {
        notDone = tally.NotDone();
        keptApart = tally.KeptApart();
    } catch (const std::bad_alloc&) {
    }
    m_notImported = notDone;
    QStringList told;
    if (tally.NotDoneCount() > 0 || keptApart.isEmpty()) {
        QString counts =
            Commun::LibelleDynamique(lsImporter::kFilmsNonImportes(), QString::number(tally.NotDoneCount()));
        if (const QString titles = tally.Titles(notDone); !titles.isEmpty())
            counts += QLatin1String(": ") + titles;
        told << counts;
    }
    if (!keptApart.isEmpty())
        told << Commun::LibelleDynamique(lsImporter::kFilmsImportInconnu(), QString::number(keptApart.size()),
                                         tally.Titles(keptApart));
    if (tally.Stopped()) {
        const cvxError failure = tally.Failure();
        const QString cause = outOfMemory ? failure.message : sqlError(failure);
        qCWarning(lcImport).noquote() << cause;
        m_report.AddMessage(cause + QLatin1String(" - ") + told.join(QLatin1String(" - ")), IconError);
    } else if (tally.NotDoneCount() > 0 || !keptApart.isEmpty()) {
        m_report.AddMessage(told.join(QLatin1String(" - ")), IconError);
    }
    PostEnd();
}

} // namespace cvxImport
