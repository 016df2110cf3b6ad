/*
 * Gives access to a film record's members by field name, through one constant table that pairs
 * each name with a kind and a pointer to the member. A name is turned into its index in that
 * table, and reading and writing by index convert the value as the kind asks; clearing, copying
 * and listing the fields walk the same table. The table is checked against the films columns while
 * compiling, so a column added there without a field here stops the build. Apart from it stand a
 * table of labels and the handling of leading articles in the French title, for display and for
 * sorting.
 */
#include "cvxDBRecord.h"

#include "CommunValeurs.h"
#include "MPref2.h"
#include "cvxFilmColumns.h"
#include "lsDB.h"
#include "lsPrincipal.h"

#include <QHash>

#include <optional>
#include <string_view>

namespace {

// Decides which member pointer of a Field is used and how its value is converted on the way in and
// out.
enum class Kind
{
    Text,
    Date,  // cut to 10 characters both ways
    Names, // line feeds read as carriage returns
    Integer,
    Float,
    Picture,
};

// At most one of the three member pointers is set, the one its kind calls for; following another
// would be a null member pointer. A Picture has none, as the switches below reach Affiche
// directly.
struct Field
{
    const char* name;
    Kind kind;
    QString cvxDBRecord::*text = nullptr;
    qint64 cvxDBRecord::*integer = nullptr;
    double cvxDBRecord::*real = nullptr;
};

// A copy, not a pointer into the table: under gcc's null checks (-fsanitize=null) a pointer's
// test is no constant expression, and the table below must be one.
constexpr std::optional<cvxFilmColumns::Column> column(std::string_view name)
{
    for (const cvxFilmColumns::Column& c : cvxFilmColumns::kColumns)
        if (c.name == name)
            return c;
    return std::nullopt;
}

// A field named after a column takes the column's kind; the member's type has to hold it, or the
// table below does not compile.
constexpr Field field(const char* name, QString cvxDBRecord::*member)
{
    // A name that is no column passes the check and becomes plain Text. The throw is never run:
    // reaching it while the constexpr table is built is a compile error.
    const std::optional<cvxFilmColumns::Column> c = column(name);
    if (c && (c->kind == cvxFilmColumns::Kind::Number || c->kind == cvxFilmColumns::Kind::Price))
        throw "a number column needs a number member";
    // The date test comes first, so a date column is cut to 10 characters whatever its form.
    if (c && c->kind == cvxFilmColumns::Kind::Date)
        return {name, Kind::Date, member};
    if (c && c->form == cvxFilmColumns::Form::Names)
        return {name, Kind::Names, member};
    return {name, Kind::Text, member};
}
// The member's type picks the overload, so a qint64 member always gives an Integer field.
constexpr Field field(const char* name, qint64 cvxDBRecord::*member)
{
    const std::optional<cvxFilmColumns::Column> c = column(name);
    if (c && c->kind != cvxFilmColumns::Kind::Number)
        throw "only a number column fits an integer member";
    return {name, Kind::Integer, nullptr, member};
}
constexpr Field field(const char* name, double cvxDBRecord::*member)
{
    const std::optional<cvxFilmColumns::Column> c = column(name);
    if (c && c->kind != cvxFilmColumns::Kind::Price)
        throw "only a price column fits a floating member";
    return {name, Kind::Float, nullptr, nullptr, member};
}

using R = cvxDBRecord;

// The record's order: the films columns, each link's kind before its path, then loan and poster.
constexpr Field kFields[] = {
    field("ID", &R::ID),
    field("DateHeureMAJ", &R::DateHeureMAJ),
    field("TitreVF", &R::TitreVF),
    field("TitreVO", &R::TitreVO),
    field("Genre", &R::Genre),
    field("Pays", &R::Pays),
    field("Annee", &R::Annee),
    field("Duree", &R::Duree),
    field("Note", &R::Note),
    field("Synopsis", &R::Synopsis),
    field("Acteurs", &R::Acteurs),
    field("Realisateurs", &R::Realisateurs),
    field("Commentaires", &R::Commentaires),
    field("Support", &R::Support),
    field("NombreSupport", &R::NombreSupport),
    field("Edition", &R::Edition),
    field("Zone", &R::Zone),
    field("Langues", &R::Langues),
    field("SousTitres", &R::SousTitres),
    field("Audio", &R::Audio),
    field("Bonus", &R::Bonus),
    field("EntreeType", &R::EntreeType),
    field("EntreeSource", &R::EntreeSource),
    field("EntreeDate", &R::EntreeDate),
    field("EntreePrix", &R::EntreePrix),
    field("Sortie", &R::Sortie),
    field("SortieType", &R::SortieType),
    field("SortieDestinataire", &R::SortieDestinataire),
    field("SortieDate", &R::SortieDate),
    field("SortiePrix", &R::SortiePrix),
    field("PretEnCours", &R::PretEnCours),
    field("FilmVu", &R::FilmVu),
    field("Reference", &R::Reference),
    field("BAType", &R::BAType),
    field("BAChemin", &R::BAChemin),
    field("MediaType", &R::MediaType),
    field("MediaChemin", &R::MediaChemin),
    field("Emprunteur", &R::Emprunteur),
    field("DateEmprunt", &R::DateEmprunt),
    field("DateRetour", &R::DateRetour),
    field("IDEmprunt", &R::IDEmprunt),
    {"Affiche", Kind::Picture},
    field("IDAffiche", &R::IDAffiche),
    field("Taille", &R::Taille),
};

constexpr bool isField(std::string_view name)
{
    for (const Field& f : kFields)
        if (name == f.name)
            return true;
    return false;
}

// Checks one way only: a films column must have a field, while a field may have no column, as
// columns of other tables are passed over.
constexpr bool holdsEveryFilmsColumn()
{
    for (const cvxFilmColumns::Column& c : cvxFilmColumns::kColumns)
        if (c.table == cvxFilmColumns::Table::Films && !isField(c.name))
            return false;
    return true;
}
static_assert(holdsEveryFilmsColumn(), "every column of the films table needs its field in the record");

// Gives null for an unknown name. The pointer goes into kFields and stays valid for the whole run,
// which lets FieldIndex subtract the table's start from it.
const Field* field(const QString& name)
{
    // Callers mostly spell a name as the table does: found at once, else compared without case.
    static const QHash<QString, const Field*> exact = [] {
        QHash<QString, const Field*> hash;
        for (const Field& f : kFields)
            hash.insert(QLatin1String(f.name), &f);
        return hash;
    }();
    if (const auto it = exact.constFind(name); it != exact.cend())
        return it.value();
    for (const Field& f : kFields)
        if (name.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

bool isTitle(const QString& name)
{
    return name.compare(QLatin1String("TitreVF"), Qt::CaseInsensitive) == 0;
}

// Longer articles come before the ones they begin with, so that they are found first.
const QStringList& articles()
{
    // The closing space or apostrophe belongs to the article: "LES " does not match "Leslie".
    // Accented forms are listed apart because a comparison without case still tells "À" from "A".
    static const QStringList list = {
        QStringLiteral("UN "),        QStringLiteral("UNE "),       QStringLiteral("A LA "),
        QStringLiteral("\u00C0 LA "), QStringLiteral("\u00C2 LA "), QStringLiteral("\u00C1 LA "),
        QStringLiteral("AUX "),       QStringLiteral("LES "),       QStringLiteral("LE "),
        QStringLiteral("LA "),        QStringLiteral("L'"),         QStringLiteral("A L'"),
        QStringLiteral("\u00C0 L'"),  QStringLiteral("\u00C2 L'"),  QStringLiteral("\u00C1 L'"),
        QStringLiteral("A "),         QStringLiteral("\u00C0 "),    QStringLiteral("\u00C2 "),
        QStringLiteral("\u00C1 "),    QStringLiteral("AU "),        QStringLiteral("DES "),
        QStringLiteral("DU "),        QStringLiteral("DE LA "),     QStringLiteral("AN "),
        QStringLiteral("THE "),
    };
    return list;
}

bool startsWithArticle(const QString& title, const QString& article)
{
    // Without an upper-cased copy of every title: the list sorts thousands of them at a time.
    return title.startsWith(article, Qt::CaseInsensitive);
}

// Most titles start with none of the articles' first letters: those need no further look.
bool mayStartWithArticle(const QString& title)
{
    // Built once from the list, so a new article needs no change here. Letters are case folded on
    // both sides: "Les" gives l, which is among them, and "Casablanca" gives c, which is not.
    static const QString initials = [] {
        QString letters;
        for (const QString& article : articles())
            if (!letters.contains(article[0].toCaseFolded()))
                letters += article[0].toCaseFolded();
        return letters;
    }();
    return !title.isEmpty() && initials.contains(title[0].toCaseFolded());
}

// Gives a title its capital back once the article is cut: "L'avventura" leaves "avventura" and
// becomes "Avventura".
QString capitalised(QString text)
{
    // Written only when it changes, so that the shared text is not copied.
    if (!text.isEmpty() && text[0].toUpper() != text[0])
        text[0] = text[0].toUpper();
    return text;
}

using Label = QString (*)(const QString&);

struct LabelOf
{
    const char* name;
    Label label;
};

// Holds functions, not texts, so a label is asked for at each lookup. The order differs from
// kFields (Audio stands before SousTitres here), so entries are found by name and a field index
// must not be used on this table.
const LabelOf kLabels[] = {
    {"ID", lsDB::kDBID},
    {"DateHeureMAJ", lsDB::kDBDateHeureMAJ},
    {"TitreVF", lsDB::kDBTitreVF},
    {"TitreVO", lsDB::kDBTitreVO},
    {"Genre", lsDB::kDBGenre},
    {"Pays", lsDB::kDBPays},
    {"Annee", lsDB::kDBAnnee},
    {"Duree", lsDB::kDBDuree},
    {"Note", lsDB::kDBNote},
    {"Synopsis", lsDB::kDBSynopsis},
    {"Acteurs", lsDB::kDBActeurs},
    {"Realisateurs", lsDB::kDBRealisateurs},
    {"Commentaires", lsDB::kDBCommentaires},
    {"Support", lsDB::kDBSupport},
    {"NombreSupport", lsDB::kDBNombreSupport},
    {"Edition", lsDB::kDBEdition},
    {"Zone", lsDB::kDBZone},
    {"Langues", lsDB::kDBLangues},
    {"Audio", lsDB::kDBAudio},
    {"SousTitres", lsDB::kDBSousTitres},
    {"Bonus", lsDB::kDBBonus},
    {"EntreeType", lsDB::kDBEntreeType},
    {"EntreeSource", lsDB::kDBEntreeSource},
    {"EntreeDate", lsDB::kDBEntreeDate},
    {"EntreePrix", lsDB::kDBEntreePrix},
    {"Sortie", lsDB::kDBSorti},
    {"SortieType", lsDB::kDBSortieType},
    {"SortieDestinataire", lsDB::kDBSortieDestinataire},
    {"SortieDate", lsDB::kDBSortieDate},
    {"SortiePrix", lsDB::kDBSortiePrix},
    {"PretEnCours", lsDB::kDBPretEnCours},
    {"FilmVu", lsDB::kDBFilmVu},
    {"Reference", lsDB::kDBReference},
    {"BAType", lsDB::kDBBAType},
    {"BAChemin", lsPrincipal::kBandeAnnonce},
    {"MediaType", lsDB::kDBMediaType},
    {"MediaChemin", lsPrincipal::kLienVersLeFilm},
    {"Emprunteur", lsDB::kDBEmprunteur},
    {"DateEmprunt", lsDB::kDBDateEmprunt},
    {"DateRetour", lsDB::kDBDateRetour},
    {"Affiche", lsDB::kDBAffiche},
    {"Taille", lsDB::kDBTaille},
};

} // namespace

cvxDBRecord::cvxDBRecord()
{
    // The qualified name binds the call to this class's own Clear, with no virtual dispatch while
    // the object is still being built.
    cvxDBRecord::Clear();
}

// Sets the values of a new film, which are not all empty: Note starts at 10, NombreSupport at 1,
// and the IDs at -1 for none.
void cvxDBRecord::Clear()
{
    static const QString noDate = QStringLiteral("0000-00-00");
    static const QString non = QStringLiteral("NON");
    // Has to run before the assignments below: it empties the text members, among them those that
    // then get "NON" or a zero date.
    for (const Field& f : kFields) {
        if (f.text)
            (this->*f.text).clear();
    }
    ID = -1;
    DateHeureMAJ = QStringLiteral("0000-00-00 00:00:00");
    Duree = 0;
    Note = 10;
    NombreSupport = 1;
    EntreeDate = noDate;
    EntreePrix = 0;
    Sortie = non;
    SortieDate = noDate;
    SortiePrix = 0;
    PretEnCours = non;
    FilmVu = non;
    DateEmprunt = noDate;
    DateRetour = noDate;
    IDEmprunt = -1;
    Affiche = QImage();
    IDAffiche = -1;
    Taille = 0;
    // asRead has no entry in kFields, so nothing that walks the table reaches it.
    asRead.reset();
}

QVariant cvxDBRecord::GetValue(const QString& name) const
{
    return GetValueAt(FieldIndex(name));
}

// The index is the place in kFields: ID is 0, DateHeureMAJ 1, TitreVF 2. It holds for every
// record, so one lookup can serve many of them through GetValueAt and SetValueAt.
qsizetype cvxDBRecord::FieldIndex(const QString& name)
{
    const Field* f = field(name);
    return f ? qsizetype(f - std::begin(kFields)) : -1;
}

// An index out of range, such as the -1 of an unknown name, gives an invalid QVariant. Conversions
// touch the returned value only: a date kept as "2024-05-01 12:30:00" reads as "2024-05-01", and a
// Names member keeps its line feeds.
QVariant cvxDBRecord::GetValueAt(qsizetype index) const
{
    if (index < 0 || index >= qsizetype(std::size(kFields)))
        return {};
    const Field* f = &kFields[index];
    switch (f->kind) {
    case Kind::Integer:
        return this->*f->integer;
    case Kind::Float:
        return this->*f->real;
    case Kind::Date:
        return (this->*f->text).left(10);
    case Kind::Names:
        return Commun::LignesCR(this->*f->text);
    case Kind::Picture:
        // A missing poster is returned as an invalid QVariant, not as an empty image; SetValueAt
        // takes that as the order to drop the poster.
        return Affiche.isNull() ? QVariant() : QVariant(Affiche);
    case Kind::Text:
        break;
    }
    return this->*f->text;
}

bool cvxDBRecord::SetValue(const QString& name, const QVariant& value)
{
    return SetValueAt(FieldIndex(name), value);
}

// An unknown field is ignored and still returns true. False means one thing: a poster value that
// is neither a QImage nor null, in which case the poster held before stays.
bool cvxDBRecord::SetValueAt(qsizetype index, const QVariant& value)
{
    if (index < 0 || index >= qsizetype(std::size(kFields)))
        return true;
    const Field* f = &kFields[index];
    switch (f->kind) {
    case Kind::Integer:
        this->*f->integer = MPref2::AsInteger(value);
        break;
    case Kind::Float:
        this->*f->real = MPref2::AsDouble(value);
        break;
    case Kind::Date:
        this->*f->text = MPref2::AsText(value).left(10);
        break;
    case Kind::Picture:
        if (value.typeId() == QMetaType::QImage)
            Affiche = value.value<QImage>();
        else if (value.isNull())
            Affiche = QImage();
        else
            return false;
        break;
    case Kind::Names:
    case Kind::Text:
        this->*f->text = MPref2::AsText(value);
        break;
    }
    return true;
}

// Goes through the converting accessors, so the target receives dates already cut and Names with
// their line ends converted. A source without a poster clears the target's, and the target's
// asRead is left as it was.
void cvxDBRecord::DuplicateRecord(const cvxDBRecord& source, cvxDBRecord& target)
{
    for (const Field& f : kFields) {
        const QString name = QLatin1String(f.name);
        target.SetValue(name, source.GetValue(name));
    }
}

// Same order as kFields, so a name's position in this list is also its FieldIndex.
const QStringList& cvxDBRecord::FieldNames()
{
    static const QStringList names = [] {
        QStringList list;
        for (const Field& f : kFields)
            list << QLatin1String(f.name);
        return list;
    }();
    return names;
}

// Empty for an unknown name, and also for IDEmprunt and IDAffiche, which are fields without a
// label.
QString cvxDBRecord::GetDBLabel(const QString& name)
{
    for (const LabelOf& entry : kLabels)
        if (name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0)
            return entry.label({});
    return {};
}

// Mode 1 makes "Les Enfants" into "Enfants, Les"; any other mode makes it "Enfants (Les)". The
// article keeps the title's own spelling, not the list's capitals.
QString cvxDBRecord::MoveArticles(const QString& title, qint64 mode)
{
    // The scan goes on after a match: a title may lose more than one leading article.
    QString t = title;
    // One pass in list order, where LE comes before LA: "Le La X" becomes "X, Le, La" in mode 1,
    // but "La Le X" stops at "Le X, La", as LE was already passed.
    for (const QString& article : articles()) {
        // Tested again at each turn because the title changes: "Enfants, Les" now starts with e
        // and ends the scan, while "Avventura, L'" starts with a and goes on.
        if (!mayStartWithArticle(t))
            break;
        if (!startsWithArticle(t, article))
            continue;
        const QString lead = t.left(article.size()).trimmed();
        const QString rest = t.mid(article.size());
        if (mode == 1)
            t = rest + QLatin1String(", ") + lead;
        else
            t = rest + QLatin1String(" (") + lead + QLatin1Char(')');
    }
    return capitalised(t);
}

// Scans as MoveArticles does but drops what it finds. "À la dérive" loses "À la " whole and gives
// "Dérive"; were "À " tried first, the article would go in two steps and depend on "LA " coming
// later.
QString cvxDBRecord::RemoveArticles(const QString& title)
{
    QString t = title;
    for (const QString& article : articles()) {
        if (!mayStartWithArticle(t))
            break;
        if (startsWithArticle(t, article))
            t.remove(0, article.size());
    }
    return capitalised(t);
}

// Only TitreVF has a display form. Any other name gives an invalid QVariant, not the field's
// value, which has to be read with GetValue.
QVariant cvxDBRecord::GetDisplayValue(const QString& name, bool moveArticles, qint64 mode) const
{
    if (!isTitle(name))
        return {};
    return moveArticles ? MoveArticles(TitreVF, mode) : TitreVF;
}

// Like GetDisplayValue, answers for TitreVF alone. With the articles removed, "Les Enfants" sorts
// under E.
QVariant cvxDBRecord::GetSortValue(const QString& name, bool removeArticles) const
{
    if (!isTitle(name))
        return {};
    return removeArticles ? RemoveArticles(TitreVF) : TitreVF;
}
