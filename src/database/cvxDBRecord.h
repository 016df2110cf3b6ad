#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

// One film: the columns of its films row, its current loan and its poster. Values are also read
// and written by column name, so that loops over column names need no code per column.
// The poster is shared, not copied, when it is handed on (QImage is implicitly shared).
class cvxDBRecord
{
public:
    cvxDBRecord();
    virtual ~cvxDBRecord() = default;
    cvxDBRecord(const cvxDBRecord&) = default;
    cvxDBRecord& operator=(const cvxDBRecord&) = default;
    // Runs of films are read into lists and handed on: moved, not copied field by field.
    cvxDBRecord(cvxDBRecord&&) noexcept = default;
    cvxDBRecord& operator=(cvxDBRecord&&) noexcept = default;

    // Every field back to the value of a new record, without a poster.
    virtual void Clear();

    // The value of the field of that name (letter case ignored); an invalid QVariant for any
    // other name. Dates come cut to 10 characters, Acteurs and Realisateurs with carriage returns
    // between the names, Affiche as the record's own picture.
    [[nodiscard]] virtual QVariant GetValue(const QString& name) const;
    // Stores the value converted to the field's type; any other name stores nothing. False, with
    // the poster kept, when Affiche is given something that is neither a picture nor nothing.
    virtual bool SetValue(const QString& name, const QVariant& value);
    // The same by the field's position in FieldNames, for loops over many records that look their
    // fields up once: FieldIndex gives -1 for a name that is none (letter case ignored), and a
    // position out of range reads nothing and stores nothing.
    [[nodiscard]] static qsizetype FieldIndex(const QString& name);
    [[nodiscard]] QVariant GetValueAt(qsizetype index) const;
    bool SetValueAt(qsizetype index, const QVariant& value);

    // The title as shown (articles moved to the end) and as sorted (articles removed); an invalid
    // QVariant for any column other than TitreVF.
    [[nodiscard]] virtual QVariant GetDisplayValue(const QString& name, bool moveArticles, qint64 mode) const;
    [[nodiscard]] virtual QVariant GetSortValue(const QString& name, bool removeArticles) const;

    // Copies every field of the source into the target by name, the poster shared.
    static void DuplicateRecord(const cvxDBRecord& source, cvxDBRecord& target);
    // The label of a column, in the interface language; empty for a name that has none.
    [[nodiscard]] static QString GetDBLabel(const QString& name);
    // Leading articles moved to the end: mode 1 gives "Title, Article", any other "Title (Article)".
    [[nodiscard]] static QString MoveArticles(const QString& title, qint64 mode);
    [[nodiscard]] static QString RemoveArticles(const QString& title);

    // The 44 field names in the record's order.
    [[nodiscard]] static const QStringList& FieldNames();

    qint64 ID;
    QString DateHeureMAJ;
    QString TitreVF;
    QString TitreVO;
    QString Genre;
    QString Pays;
    QString Annee;
    qint64 Duree;
    qint64 Note;
    QString Synopsis;
    QString Acteurs;
    QString Realisateurs;
    QString Commentaires;
    QString Support;
    qint64 NombreSupport;
    QString Edition;
    QString Zone;
    QString Langues;
    QString SousTitres;
    QString Audio;
    QString Bonus;
    QString EntreeType;
    QString EntreeSource;
    QString EntreeDate;
    double EntreePrix;
    QString Sortie;
    QString SortieType;
    QString SortieDestinataire;
    QString SortieDate;
    double SortiePrix;
    QString PretEnCours;
    QString FilmVu;
    QString Reference;
    QString BAType;
    QString BAChemin;
    QString MediaType;
    QString MediaChemin;
    // The current loan.
    QString Emprunteur;
    QString DateEmprunt;
    QString DateRetour;
    qint64 IDEmprunt;
    // The poster; a null image means none.
    QImage Affiche;
    qint64 IDAffiche;
    qint64 Taille;

    // The film as the database read it (its texts and poster shared, not copied): a write of the
    // record then stores only what was changed since, so that a column, loan or poster nobody
    // changed keeps the bytes it was stored with, whatever form the record holds it in. None for
    // a new or cleared record.
    struct AsRead;
    std::shared_ptr<const AsRead> asRead;
};

struct cvxDBRecord::AsRead
{
    QString connection; // the database connection that read it
    cvxDBRecord film;   // its fields as read, without an AsRead of their own
    bool withPoster = false;
    QByteArray poster; // the stored bytes of film.Affiche, shared with the read
};
