// Adding and updating a film with its poster and loans.

#include "cvxDBSchema.h"
#include "cvxDatabase.h"
#include "cvxFilmColumns.h"
#include "cvxPosterCodec.h"
#include "lscvxDB.h"

#include <QDateTime>
#include <QSqlQuery>

namespace {

const QString kNoDate = QStringLiteral("0000-00-00");

// The films columns that a film's writes set, beside its ID and change stamp.
const QStringList& filmDataColumns()
{
    static const QStringList columns = [] {
        QStringList list;
        for (const cvxFilmColumns::Column& column : cvxFilmColumns::kColumns)
            if (column.table == cvxFilmColumns::Table::Films && column.name != "ID" &&
                column.kind != cvxFilmColumns::Kind::Stamp)
                list << cvxFilmColumns::nameOf(column);
        return list;
    }();
    return columns;
}

// The columns of a new film's row, in the order its kept statement binds them.
const QStringList& filmInsertColumns()
{
    static const QStringList columns = QStringList{QStringLiteral("DateHeureMAJ")} + filmDataColumns();
    return columns;
}

const QStringList& posterInsertColumns()
{
    static const QStringList columns{QStringLiteral("IDFilm"), QStringLiteral("DateHeureMAJ"), QStringLiteral("Type"),
                                     QStringLiteral("Taille"), QStringLiteral("Affiche")};
    return columns;
}

const QStringList& loanInsertColumns()
{
    static const QStringList columns{QStringLiteral("IDFilm"), QStringLiteral("DateHeureMAJ"),
                                     QStringLiteral("Emprunteur"), QStringLiteral("DateEmprunt"),
                                     QStringLiteral("DateRetour")};
    return columns;
}

// How a new film's data column takes its value from the record.
enum class NewValue
{
    Flag,      // the lent flag, worked out from the loans
    EntryDate, // today when it has none
    Day,
    AsIs,
};

struct NewColumn
{
    QString name;
    NewValue form;
};

// filmDataColumns() with their forms, worked out once: a new film goes through them all.
const QList<NewColumn>& newFilmColumns()
{
    static const QList<NewColumn> columns = [] {
        QList<NewColumn> list;
        for (const QString& column : filmDataColumns()) {
            NewValue form = NewValue::AsIs;
            if (column == QLatin1String("PretEnCours"))
                form = NewValue::Flag;
            else if (column == QLatin1String("EntreeDate"))
                form = NewValue::EntryDate;
            else if (const cvxFilmColumns::Column* c = cvxFilmColumns::find(column);
                     c && c->kind == cvxFilmColumns::Kind::Date)
                form = NewValue::Day;
            list.append({column, form});
        }
        return list;
    }();
    return columns;
}

bool isDay(const QString& column)
{
    const cvxFilmColumns::Column* c = cvxFilmColumns::find(column);
    return c && c->kind == cvxFilmColumns::Kind::Date;
}

// A null QString binds as NULL, which the NOT NULL text columns refuse.
QVariant text(const QString& value)
{
    return value.isNull() ? QVariant(QStringLiteral("")) : QVariant(value);
}

bool isCurrentReturn(const QString& dateRetour)
{
    return dateRetour.isEmpty() || dateRetour == kNoDate;
}

// A change stamp: now, in UTC.
QString changeStamp()
{
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// Without QImageWriter's plugin lookup, whose lock a failure inside would keep.
bool encodeJpeg(const QImage& picture, QByteArray& bytes)
{
    bytes = cvxPosterCodec::EncodeJpeg(picture);
    return !bytes.isEmpty();
}

// The stored bytes of the record's poster while it is still the picture read with them, and a
// JPEG: a copy stores them as they are, where encoding again would lose a generation.
QByteArray jpegAsRead(const cvxDBRecord& rec)
{
    const cvxDBRecord::AsRead* read = rec.asRead.get();
    if (!read || !read->withPoster || rec.Affiche.isNull() || rec.IDAffiche != read->film.IDAffiche ||
        rec.Affiche != read->film.Affiche || !read->poster.startsWith("\xFF\xD8\xFF"))
        return {};
    return read->poster;
}

} // namespace

QString cvxDatabase::DateToStore(const QString& date) const
{
    if (!IsSQLite() && date.isEmpty())
        return kNoDate;
    return date.isNull() ? QStringLiteral("") : date;
}

bool cvxDatabase::CheckCurrentBorrow(const cvxDBBorrowerList* loans)
{
    if (!loans)
        return false;
    for (qsizetype i = 0; i < loans->count(); ++i)
        if (loans->at(i).IsCurrent())
            return true;
    return false;
}

// Adding -----------------------------------------------------------------------------------------

qint64 cvxDatabase::AddRecord(cvxDBRecord& rec, const cvxDBBorrowerList* loans)
{
    return AddFilm(rec, loans, {});
}

qint64 cvxDatabase::AddRecordWithJpeg(cvxDBRecord& rec, const cvxDBBorrowerList* loans, const QByteArray& jpeg)
{
    return AddFilm(rec, loans, jpeg);
}

qint64 cvxDatabase::AddFilm(cvxDBRecord& rec, const cvxDBBorrowerList* loans, const QByteArray& readyJpeg)
{
    const QString stamp = changeStamp();
    ClearError();
    const qint64 entryID = rec.ID;
    const qint64 entryPoster = rec.IDAffiche;
    const qint64 entryLoan = rec.IDEmprunt;
    if (!BeginTransaction())
        return rec.ID;

    const bool recordLent = !rec.Emprunteur.isEmpty() && isCurrentReturn(rec.DateRetour.left(10));
    const bool loansLent = CheckCurrentBorrow(loans);

    QVariantList values;
    values.reserve(filmInsertColumns().size());
    values << stamp;
    for (const NewColumn& column : newFilmColumns()) {
        QVariant value = rec.GetValue(column.name);
        if (column.form == NewValue::Flag) {
            value = QLatin1String(recordLent || loansLent ? "OUI" : "NON");
        } else if (column.form == NewValue::EntryDate) {
            const QString date = value.toString();
            value = isCurrentReturn(date) ? stamp.left(10) : date;
        } else if (column.form == NewValue::Day) {
            value = DateToStore(value.toString());
        } else if (value.typeId() == QMetaType::QString) {
            value = text(value.toString());
        }
        values << value;
    }

    qint64 filmID = -1;
    if (InsertKept(addFilmQuery, cvxDBSchema::kFilms, filmInsertColumns(), values) && NewRowID(addFilmQuery, filmID)) {
        rec.ID = filmID;
        if (!readyJpeg.isEmpty() || !rec.Affiche.isNull()) {
            QByteArray jpeg = readyJpeg.isEmpty() ? jpegAsRead(rec) : readyJpeg;
            if (jpeg.isEmpty() && !encodeJpeg(rec.Affiche, jpeg)) {
                dbErrorCode = kCodePosterNotEncoded;
                dbErrorMessage = lscvxDB::kAfficheNonEnregistrable();
            } else if (InsertKept(addPosterQuery, cvxDBSchema::kAffiches, posterInsertColumns(),
                                  {filmID, stamp, QStringLiteral("JPG"), qint64(jpeg.size()), jpeg})) {
                qint64 posterID = -1;
                if (NewRowID(addPosterQuery, posterID))
                    rec.IDAffiche = posterID;
            }
        }
        // A running loan in the list is the record's own loan handed over with the others.
        if (dbErrorCode == 0 && !rec.Emprunteur.isEmpty() && !loansLent) {
            const QVariantList loanValues{filmID, stamp, text(rec.Emprunteur), DateToStore(rec.DateEmprunt.left(10)),
                                          isCurrentReturn(rec.DateRetour.left(10)) ? kNoDate : rec.DateRetour.left(10)};
            qint64 loanID = -1;
            if (InsertKept(addLoanQuery, cvxDBSchema::kEmprunteurs, loanInsertColumns(), loanValues) &&
                NewRowID(addLoanQuery, loanID))
                rec.IDEmprunt = loanID;
        }
        // In the same transaction: a film marked lent never stays without its loans.
        if (dbErrorCode == 0 && loans)
            AddBorrowers(*loans, filmID, stamp);
    }

    if (!EndTransaction()) {
        if (outcomeUnknown)
            unansweredAdd = filmID;
        // The rows are gone, or may be: keys to them would point at rows of later films.
        rec.ID = entryID;
        rec.IDAffiche = entryPoster;
        rec.IDEmprunt = entryLoan;
    } else {
        // The record is another film now than any it was read as.
        rec.asRead.reset();
    }
    return rec.ID;
}

void cvxDatabase::AddBorrowers(const cvxDBBorrowerList& loans, qint64 filmID, const QString& stamp)
{
    for (qsizetype i = 0; i < loans.count() && dbErrorCode == 0; ++i) {
        const cvxDBBorrower& loan = loans.at(i);
        (void)InsertKept(addLoanQuery, cvxDBSchema::kEmprunteurs, loanInsertColumns(),
                         {filmID, stamp, text(loan.Emprunteur()), DateToStore(loan.DateEmprunt()),
                          loan.IsCurrent() ? kNoDate : loan.DateRetour()});
    }
}

// Updating ---------------------------------------------------------------------------------------

void cvxDatabase::UpdateRecord(cvxDBRecord& rec)
{
    const QString stamp = changeStamp();
    ClearError();
    const qint64 entryPoster = rec.IDAffiche;
    const qint64 entryLoan = rec.IDEmprunt;
    if (!BeginTransaction())
        return;

    QSqlQuery query(db);
    (void)OneFilmOfID(rec.ID, true);

    // What this database read of this film: only what differs from it is written.
    const cvxDBRecord::AsRead* read =
        rec.asRead && rec.asRead->connection == dbConnectionName && rec.asRead->film.ID == rec.ID ? rec.asRead.get()
                                                                                                  : nullptr;
    // Encoded again, a JPEG loses more of the picture at each save: the poster as read is left alone,
    // and so is one that was read but could not be decoded.
    const bool posterAsRead =
        read && read->withPoster && rec.IDAffiche == read->film.IDAffiche && rec.Affiche == read->film.Affiche;
    const bool loanAsRead = read && rec.IDEmprunt == read->film.IDEmprunt && rec.Emprunteur == read->film.Emprunteur &&
                            rec.DateEmprunt == read->film.DateEmprunt && rec.DateRetour == read->film.DateRetour;

    QByteArray storedPoster = posterAsRead ? read->poster : QByteArray();

    // Poster: removed, added or replaced. A key that names no poster of this film counts as none.
    if (dbErrorCode == 0 && !posterAsRead) {
        bool posterExists = false;
        if (rec.IDAffiche != -1)
            (void)RowOfFilm(cvxDBSchema::kAffiches, rec.IDAffiche, rec.ID, posterExists);
        if (dbErrorCode == 0 && rec.Affiche.isNull()) {
            if (posterExists)
                (void)Run(query,
                          QLatin1String("DELETE FROM ") + Table(cvxDBSchema::kAffiches) +
                              QLatin1String(" WHERE ID = ?"),
                          {rec.IDAffiche});
            rec.IDAffiche = -1;
        } else if (dbErrorCode == 0) {
            QByteArray jpeg;
            if (!encodeJpeg(rec.Affiche, jpeg)) {
                dbErrorCode = kCodePosterNotEncoded;
                dbErrorMessage = lscvxDB::kAfficheNonEnregistrable();
            } else if (posterExists) {
                (void)Run(query,
                          QLatin1String("UPDATE ") + Table(cvxDBSchema::kAffiches) +
                              QLatin1String(" SET DateHeureMAJ = ?, Affiche = ?, Taille = ? WHERE ID = ?"),
                          {stamp, jpeg, qint64(jpeg.size()), rec.IDAffiche});
            } else {
                qint64 posterID = -1;
                if (Insert(query, cvxDBSchema::kAffiches,
                           {QStringLiteral("IDFilm"), QStringLiteral("DateHeureMAJ"), QStringLiteral("Type"),
                            QStringLiteral("Taille"), QStringLiteral("Affiche")},
                           {rec.ID, stamp, QStringLiteral("JPG"), qint64(jpeg.size()), jpeg}) &&
                    NewRowID(query, posterID))
                    rec.IDAffiche = posterID;
            }
            storedPoster = jpeg;
        }
    }

    // Current loan: changed, or added for a new borrower. The return date is written only when
    // the film came back.
    if (dbErrorCode == 0 && !loanAsRead) {
        bool loanExists = false;
        if (rec.IDEmprunt != -1)
            (void)RowOfFilm(cvxDBSchema::kEmprunteurs, rec.IDEmprunt, rec.ID, loanExists);
        if (dbErrorCode == 0 && loanExists) {
            QString statement = QLatin1String("UPDATE ") + Table(cvxDBSchema::kEmprunteurs) +
                                QLatin1String(" SET DateHeureMAJ = ?, Emprunteur = ?, DateEmprunt = ?");
            QVariantList values{stamp, text(rec.Emprunteur), DateToStore(rec.DateEmprunt.left(10))};
            if (!isCurrentReturn(rec.DateRetour.left(10))) {
                statement += QLatin1String(", DateRetour = ?");
                values << rec.DateRetour.left(10);
            }
            values << rec.IDEmprunt;
            (void)Run(query, statement + QLatin1String(" WHERE ID = ?"), values);
        } else if (dbErrorCode == 0) {
            rec.IDEmprunt = -1;
            if (!rec.Emprunteur.isEmpty()) {
                qint64 loanID = -1;
                if (Insert(query, cvxDBSchema::kEmprunteurs,
                           {QStringLiteral("IDFilm"), QStringLiteral("DateHeureMAJ"), QStringLiteral("Emprunteur"),
                            QStringLiteral("DateEmprunt"), QStringLiteral("DateRetour")},
                           {rec.ID, stamp, text(rec.Emprunteur), DateToStore(rec.DateEmprunt.left(10)), kNoDate}) &&
                    NewRowID(query, loanID))
                    rec.IDEmprunt = loanID;
            }
        }
    }

    // The film row: its change stamp, and each data column that differs from what was read. A
    // column left as read keeps its stored form (a date with its time, names on lines).
    if (dbErrorCode == 0) {
        QStringList assignments{QStringLiteral("DateHeureMAJ = ?")};
        QVariantList values{stamp};
        for (const QString& column : filmDataColumns()) {
            QVariant value = rec.GetValue(column);
            if (read && value == read->film.GetValue(column))
                continue;
            if (isDay(column))
                value = DateToStore(value.toString());
            else if (value.typeId() == QMetaType::QString)
                value = text(value.toString());
            assignments << column + QLatin1String(" = ?");
            values << value;
        }
        values << rec.ID;
        (void)Run(query,
                  QLatin1String("UPDATE ") + Table(cvxDBSchema::kFilms) + QLatin1String(" SET ") +
                      assignments.join(QLatin1String(", ")) + QLatin1String(" WHERE ID = ?"),
                  values);
    }

    if (!EndTransaction()) {
        // A poster or loan row the server may have kept keeps its ID: the next write of the record
        // finds it there and writes over it, never a second row.
        if (!outcomeUnknown || rec.IDAffiche == -1)
            rec.IDAffiche = entryPoster;
        if (!outcomeUnknown || rec.IDEmprunt == -1)
            rec.IDEmprunt = entryLoan;
        // The server may have kept the write: what was read no longer tells what is stored, and a
        // field put back to it would be skipped by the next try.
        if (outcomeUnknown)
            rec.asRead.reset();
        return;
    }
    if (callerTransaction) {
        // Whether the caller's commit keeps it is not known yet: a later write writes it all.
        rec.asRead.reset();
        return;
    }
    // The stored film is now the record: a later write compares with it.
    cvxDBRecord written = rec;
    written.asRead.reset();
    rec.asRead = std::make_shared<const cvxDBRecord::AsRead>(
        cvxDBRecord::AsRead{dbConnectionName, std::move(written), read && read->withPoster, std::move(storedPoster)});
}
