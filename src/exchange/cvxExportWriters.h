#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>

class cvxDBBorrower;
class cvxDBRecord;

// The forms of the exported files: the XML exchange elements, the CSV lines, the poster files,
// the media-center NFO documents and the names the export makes. No file is touched here except
// where a name must be found free in a folder.
namespace cvxExportWriters {

inline constexpr char kRacineFilms[] = "Cinovaxel_Films";
inline constexpr char kRacineEmprunts[] = "Cinovaxel_Emprunts";
inline constexpr char kEnteteXML[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// One Film element with its 37 children, as UTF-8 at the end of out.
void FilmXML(QByteArray& out, const cvxDBRecord& film);
// One Emprunt element, the same way; the title is added when given.
void EmpruntXML(QByteArray& out, const QString& cle, const cvxDBBorrower& emprunt, const QString* titre);

// CSV lines, without their CR LF and before their encoding.
[[nodiscard]] QString FilmsEnteteCSV(const QString& separateur);
[[nodiscard]] QString FilmCSV(const cvxDBRecord& film, const QString& separateur, const QString& separateurDecimal);
[[nodiscard]] QString EmpruntsEnteteCSV(const QString& separateur, bool inclureTitre);
[[nodiscard]] QString EmpruntCSV(const QString& cle, const cvxDBBorrower& emprunt, const QString& titre,
                                 const QString& separateur, bool inclureTitre);

// "Cinovaxel_00007.JPG": the ID read as a number (0 when it is none), five digits at least.
[[nodiscard]] QString NomAffiche(const QString& id);
// A size field read as a decimal number cut toward zero; 0 when the text does not start with a
// number. A negative size counts as 0, the poster's own side.
[[nodiscard]] qint64 TailleMax(const QString& texte);
// The 32-bit picture written for a poster, scaled to fit the sizes when asked.
[[nodiscard]] QImage ImageAffiche(const QImage& affiche, bool redimensionner, const QString& largeurMax,
                                  const QString& hauteurMax);

// The media-center name of a film: its title, or its original title when asked and there is one,
// with \ / : * ? " < > | each made "_".
[[nodiscard]] QString NomBase(const cvxDBRecord& film, bool titreVO);
// The text between an opening and a closing tag of the comments, less the character after the
// first and the one before the second; false when either tag is missing.
[[nodiscard]] bool BlocCommentaire(const QString& commentaires, const QString& ouvrant, const QString& fermant,
                                   QString* bloc);
// The NFO document of a film whose side files are named after nomFichier.
[[nodiscard]] QString NfoXML(const cvxDBRecord& film, const QString& nomFichier, bool affiches, bool tags);
// A base name whose ".nfo" the folder lacks: the base, else base-1, base-2...
[[nodiscard]] QString RechercheNFODisponible(const QString& dossier, const QString& base);
// A path of the folder at which nothing lies: folder/base, else folder/base-1...
[[nodiscard]] QString RechercheDossierDisponible(const QString& dossier, const QString& base);

// The full backup's names: the profile with \ / : * ? " < > | made "_", and the dated folder.
[[nodiscard]] QString PrefixeProfil(const QString& profil);
[[nodiscard]] QString NomDossierSauvegarde(const QDateTime& quand);

} // namespace cvxExportWriters
