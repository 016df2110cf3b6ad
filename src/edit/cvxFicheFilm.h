#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>

class cvxDBRecord;

// What the film edit form shows, control by control, in the display forms of the active profile:
// dates in its date format, prices with its decimal separator, names one per line. The window
// copies its controls into it and back; the conversions and the check live here.
struct cvxFicheFilm
{
    // The profile's "preferences_generales/format_dates" and "preferences_generales/separateur_decimal".
    struct Formats
    {
        QString dates;
        QString separateur;
    };

    QString TitreVF;
    QString TitreVO;
    QString Genre;
    QString Pays;
    QString Annee;
    QString Duree;
    qint64 Note = 0; // the rating row, 0 to 10
    bool FilmVu = false;
    QString Synopsis;
    QString Acteurs; // one name a line, "\n" between them
    QString Realisateurs;
    QString Commentaires;
    QString Reference;
    QString Support;
    QString NombreSupport;
    QString Edition;
    QString Zone;
    QString Langues;
    QString SousTitres;
    QString Audio;
    QString Bonus;
    QString BAChemin;
    QString BAType;
    QString MediaChemin;
    QString MediaType;
    QString EntreeType;
    QString EntreeSource;
    QString EntreeDate;
    QString EntreePrix;
    bool Sortie = false;
    QString SortieType;
    QString SortieDestinataire;
    QString SortieDate;
    QString SortiePrix;
    QImage Affiche;

    // The form of a stored film. A film that is not out shows four empty exit fields.
    [[nodiscard]] static cvxFicheFilm DepuisFilm(const cvxDBRecord& film, const Formats& formats);

    // Writes the form into the record, in the stored forms. Either decimal mark of a price becomes
    // "."; a film that is not out gets no exit type, recipient, date ("0000-00-00") or price; a
    // link without a path gets no kind. Columns the form does not show are left as they are.
    // Given the form as it was shown, a field still as shown leaves the record's value alone, as
    // the shown form may have lost something (a rating off the rows, a price's third decimal);
    // so does a film that was not out and still is not, with its exit columns.
    void VersFilm(cvxDBRecord& film, const Formats& formats, const cvxFicheFilm* montree = nullptr) const;

    // The form's check: one line per failure, in the form's order, each the message, " (", the
    // field's text and ")". Empty prices become "0,00" first, whatever the outcome.
    [[nodiscard]] QStringList Controler(const QString& formatDates);

    // The error window's detail for the lines of Controler: each line ended by a carriage return,
    // then a carriage return and the closing sentence.
    [[nodiscard]] static QString DetailErreurs(const QStringList& lignes);

    // Digits with at most one decimal mark, "," or ".": "12", "12,50", "0.5", "3.".
    [[nodiscard]] static bool EstNumerique(const QString& texte);

    // The rating row for a stored or default rating: its leading number cut to a whole one when
    // it lies above -1 and below 11, else row 0.
    [[nodiscard]] static qint64 RangNote(const QString& note);

    // Today's date, or any stored date, in the display format.
    [[nodiscard]] static QString DateAffichee(const QString& dateStockee, const QString& formatDates);

    // The number of media one up (at most 99) or one down (at least 0); nothing at the limit.
    // A text that does not begin with a number counts as 0.
    [[nodiscard]] static std::optional<QString> NombreSupportPlus(const QString& texte);
    [[nodiscard]] static std::optional<QString> NombreSupportMoins(const QString& texte);

    // The poster label: its size description, a carriage return and "(Click to enlarge)".
    [[nodiscard]] static QString LibelleAffiche(const QImage& affiche);
};
