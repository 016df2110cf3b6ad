/*
 * Holds the settings of one site template and moves them between memory and the template's folder:
 * an XML file for the texts, numbers and flags, and top.png for the header picture. A new object
 * starts from the defaults; saving writes the members out, while loading fills a copy and takes it
 * over only once the XML has been read without error. Both directions clear lastError first and
 * set NomModele last, so a false return leaves the name as it was. Links and labels sit in a small
 * ordered dictionary, whose order is also the order of their blocks in the XML.
 */
#include "SiteWebClass.h"

#include "cvxFichierDeTravail.h"
#include "cvxPosterCodec.h"
#include "cvxSystemLog.h"
#include "cvxVersion.h"
#include "cvxXML.h"
#include "lsCommuns.h"
#include "lsMenus.h"
#include "lsPrincipal.h"
#include "lsPublication.h"

#include <QBuffer>
#include <QDate>
#include <QDir>
#include <QFileInfo>

// Replaces in place when the key is there, so a changed text keeps its position: with a=1, b=2,
// inserting a=3 gives a=3, b=2. This scan is what keeps each key unique, which the first-match
// lookup in value() relies on.
void cvxTextDictionary::insert(const QString& key, const QString& value)
{
    for (auto& entry : m_entries) {
        if (entry.first == key) {
            entry.second = value;
            return;
        }
    }
    m_entries.append({key, value});
}

// Removing a key that isn't there does nothing. A key removed and inserted again goes to the end,
// as its old position is lost.
void cvxTextDictionary::remove(const QString& key)
{
    m_entries.removeIf([&key](const auto& entry) { return entry.first == key; });
}

bool cvxTextDictionary::contains(const QString& key) const
{
    return value(key).has_value();
}

// An absent key gives nullopt, which keeps it apart from a key stored with an empty text;
// contains() rests on that difference.
std::optional<QString> cvxTextDictionary::value(const QString& key) const
{
    for (const auto& entry : m_entries) {
        if (entry.first == key)
            return entry.second;
    }
    return std::nullopt;
}

namespace {

// Reads from the Qt resources compiled into the program. A name that isn't there, or a Qt without
// its SVG image plugin, yields a null QImage and no error, so a caller that needs a picture has to
// test isNull().
QImage builtInPicture(const QString& name)
{
    return QImage(QStringLiteral(":/pictures/%1.svg").arg(name));
}

} // namespace

// The keys are paired by position with the defaults list in Initialiser: a key added, removed or
// moved here needs the same change there, or the texts shift to the wrong labels. The list is
// built on the first call and lives until the program ends, so the reference stays valid.
const QStringList& SiteWebClass::LabelKeys()
{
    static const QStringList keys = {QStringLiteral("navbar_title"),       QStringLiteral("navbar_active_title"),
                                     QStringLiteral("navbar_search_by"),   QStringLiteral("navbar_detail_title"),
                                     QStringLiteral("navbar_search"),      QStringLiteral("navbar_go"),
                                     QStringLiteral("no_result"),          QStringLiteral("result_for_search"),
                                     QStringLiteral("contains"),           QStringLiteral("show_trailer"),
                                     QStringLiteral("show_media"),         QStringLiteral("latest_label"),
                                     QStringLiteral("media_informations"), QStringLiteral("powered_by"),
                                     QStringLiteral("movie_count"),        QStringLiteral("movie_count_paginate"),
                                     QStringLiteral("last_update")};
    return keys;
}

SiteWebClass::SiteWebClass()
{
    Initialiser();
}

// Puts each setting back to its default, whatever was loaded or edited before; lastError is left
// alone.
void SiteWebClass::Initialiser()
{
    const QDate today = QDate::currentDate();
    NomModele = lsCommuns::kDefaut();
    TitreFenetre = QStringLiteral("Cinovaxel");
    NomPageIndex = QStringLiteral("index.php");
    HautDePageFormat = QStringLiteral("Image");
    HautDePageImage = builtInPicture(QStringLiteral("logo_cinovaxel_2013_export"));
    HautDePageTitre = QStringLiteral("Cinovaxel");
    ListeDernieresEntrees = true;
    ListeDernieresEntreesNombre = 10;
    ListePaginer = true;
    ListePaginerNombre = 50;
    ListeDatePublication = true;
    ListePretsEnCours = true;
    ListeNonVus = true;
    ListeLiens = false;
    ListeCodePerso1 = false;
    ListeCodePerso2 = false;
    DetailBonus = true;
    DetailCommentaires = false;
    DetailInformationsSupport = true;
    DetailLiens = false;
    DetailCodePerso1 = false;
    DetailCodePerso2 = false;
    ListeSecondeColonne = QStringLiteral("Genre");
    PiedCopyright = true;
    // The year is the one current at the call, not at the build: an object reset in 2031 proposes
    // "© 2031". Once saved, the text is plain and no longer follows the calendar.
    PiedCopyrightLibelle = QStringLiteral("© ") + QString::number(today.year());
    PiedMail = false;
    PiedMailNom.clear();
    PiedMailAdresse.clear();
    LiensTitre = lsSiteWeb::kMesLiens();
    LiensURL.clear();
    CodePerso1Titre = lsSiteWeb::kCodePerso1();
    CodePerso1Valeur.clear();
    CodePerso2Titre = lsSiteWeb::kCodePerso2();
    CodePerso2Valeur.clear();

    // Cleared first, so that labels a loaded template added under other keys go too, and the order
    // is again that of LabelKeys().
    Libelles.clear();
    const QStringList defaults = {QStringLiteral("Cinovaxel"),
                                  lsSiteWeb::kListeDesFilms(),
                                  lsPublication::kRecherchePar(),
                                  lsSiteWeb::kDetailDUnFilm(),
                                  lsSiteWeb::kRecherche(),
                                  lsSiteWeb::kRechercheGo(),
                                  lsPublication::kAucunResultatPour(),
                                  lsPublication::kResultatDeLaRecherche(),
                                  cvxPublishTexts::contient(),
                                  lsMenus::kMenuVoirLaBA(),
                                  lsMenus::kMenuVoirLeFilm(),
                                  lsPublication::kLesDerniersFilms(),
                                  lsPrincipal::kInformationsSupport(),
                                  lsSiteWeb::kPropulsePar(),
                                  lsSiteWeb::kFilmsPHP(),
                                  lsPublication::kPaginationLibelle(),
                                  lsPublication::kDerniereMiseAJourLe()};
    // The loop is bounded by the keys, and at() needs a default for each index: seventeen of both.
    // Index 6, for example, ties "no_result" to kAucunResultatPour().
    for (qsizetype i = 0; i < LabelKeys().size(); ++i)
        Libelles.insert(LabelKeys().at(i), defaults.at(i));
}

// The name becomes part of a path, so anything that would make it more than one component is
// refused: empty, "." and "..", either slash on any platform, and a NUL, at which system calls end
// a path. "my.theme" passes, "a/b" doesn't. Other characters a file system may refuse aren't
// tested here; they show up as a failed write.
bool SiteWebClass::IsValidName(const QString& name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(u'\\') &&
           !name.contains(QChar(0));
}

// The folder is the template's own, not the themes folder LireModele takes: saving "Blue" with
// folder "themes/Blue" writes themes/Blue/Blue.xml, which LireModele("themes", "Blue") then finds.
bool SiteWebClass::EnregistrerModele(const QString& folder, const QString& name)
{
    lastError = {};
    // Each failure leaves through this helper, so that lastError and the system log carry the same
    // message and the caller gets false.
    auto fail = [this](const QString& message) {
        lastError = {0, {}, message, {}};
        cvxSystemLog::error(message);
        return false;
    };
    if (folder.isEmpty())
        return fail(QStringLiteral("Impossible d'accéder au dossier des thèmes"));
    const QString fileName = name + QStringLiteral(".xml");
    if (!QDir().mkpath(folder) || !IsValidName(fileName))
        return fail(lsCommuns::kImpossibleDEnregistrer().replace(QStringLiteral("%1"), name + QStringLiteral(".XML")));

    // The element names are the contract with LireModele: one renamed here alone is no longer
    // found there, and its fallback silently takes the place of the saved value. The header
    // picture isn't in the XML, and neither is NomModele, which the file name gives. LireModele
    // doesn't read the version element.
    cvxXML xml;
    xml.CreateXML(QStringLiteral("cinovaxel_theme"));
    xml.AddNodeStringValue(QStringLiteral("version"), cvxVersion::ProgramVersionText());
    xml.AddNodeStringValue(QStringLiteral("TitreFenetre"), TitreFenetre);
    xml.AddNodeStringValue(QStringLiteral("NomPageIndex"), NomPageIndex);
    xml.AddNodeStringValue(QStringLiteral("HautDePageFormat"), HautDePageFormat);
    xml.AddNodeStringValue(QStringLiteral("HautDePageTitre"), HautDePageTitre);
    xml.AddNodeBooleanValue(QStringLiteral("ListeDernieresEntrees"), ListeDernieresEntrees);
    xml.AddNodeIntegerValue(QStringLiteral("ListeDernieresEntreesNombre"), ListeDernieresEntreesNombre);
    xml.AddNodeBooleanValue(QStringLiteral("ListePaginer"), ListePaginer);
    xml.AddNodeIntegerValue(QStringLiteral("ListePaginerNombre"), ListePaginerNombre);
    xml.AddNodeStringValue(QStringLiteral("ListeSecondeColonne"), ListeSecondeColonne);
    xml.AddNodeBooleanValue(QStringLiteral("ListeDatePublication"), ListeDatePublication);
    xml.AddNodeBooleanValue(QStringLiteral("ListePretsEnCours"), ListePretsEnCours);
    xml.AddNodeBooleanValue(QStringLiteral("ListeNonVus"), ListeNonVus);
    xml.AddNodeBooleanValue(QStringLiteral("ListeLiens"), ListeLiens);
    xml.AddNodeBooleanValue(QStringLiteral("ListeCodePerso1"), ListeCodePerso1);
    xml.AddNodeBooleanValue(QStringLiteral("ListeCodePerso2"), ListeCodePerso2);
    xml.AddNodeBooleanValue(QStringLiteral("DetailBonus"), DetailBonus);
    xml.AddNodeBooleanValue(QStringLiteral("DetailCommentaires"), DetailCommentaires);
    xml.AddNodeBooleanValue(QStringLiteral("DetailInformationsSupport"), DetailInformationsSupport);
    xml.AddNodeBooleanValue(QStringLiteral("DetailLiens"), DetailLiens);
    xml.AddNodeBooleanValue(QStringLiteral("DetailCodePerso1"), DetailCodePerso1);
    xml.AddNodeBooleanValue(QStringLiteral("DetailCodePerso2"), DetailCodePerso2);
    xml.AddNodeBooleanValue(QStringLiteral("PiedCopyright"), PiedCopyright);
    xml.AddNodeStringValue(QStringLiteral("PiedCopyrightLibelle"), PiedCopyrightLibelle);
    xml.AddNodeBooleanValue(QStringLiteral("PiedMail"), PiedMail);
    xml.AddNodeStringValue(QStringLiteral("PiedMailNom"), PiedMailNom);
    xml.AddNodeStringValue(QStringLiteral("PiedMailAdresse"), PiedMailAdresse);
    xml.AddNodeStringValue(QStringLiteral("LiensTitre"), LiensTitre);
    // A label may hold spaces or signs that no element name allows, so label and URL are both
    // stored as values in repeated LienURL groups. The groups follow the dictionary's order, which
    // LireModele restores by reading them by index.
    xml.BeginSubnode(QStringLiteral("LiensURL"));
    for (const auto& [label, url] : LiensURL.entries()) {
        xml.BeginSubnode(QStringLiteral("LienURL"));
        xml.AddNodeStringValue(QStringLiteral("Libelle"), label);
        xml.AddNodeStringValue(QStringLiteral("URL"), url);
        xml.EndSubnode();
    }
    xml.EndSubnode();
    xml.AddNodeStringValue(QStringLiteral("CodePerso1Titre"), CodePerso1Titre);
    xml.AddNodeStringValue(QStringLiteral("CodePerso1Valeur"), CodePerso1Valeur);
    xml.AddNodeStringValue(QStringLiteral("CodePerso2Titre"), CodePerso2Titre);
    xml.AddNodeStringValue(QStringLiteral("CodePerso2Valeur"), CodePerso2Valeur);
    // Same shape as the links: the key goes in Variable and the text in Valeur. The labels are
    // written as they stand in the dictionary, including keys outside LabelKeys().
    xml.BeginSubnode(QStringLiteral("Libelles"));
    for (const auto& [key, text] : Libelles.entries()) {
        xml.BeginSubnode(QStringLiteral("Libelle"));
        xml.AddNodeStringValue(QStringLiteral("Variable"), key);
        xml.AddNodeStringValue(QStringLiteral("Valeur"), text);
        xml.EndSubnode();
    }
    xml.EndSubnode();
    // The XML goes first and the picture after it, so a false return from the picture step still
    // leaves the new XML on disk.
    const QString filePath = QDir(folder).filePath(fileName);
    if (!xml.WriteXML(filePath))
        return fail(lsCommuns::kImpossibleDEnregistrer().replace(QStringLiteral("%1"), filePath) +
                    QStringLiteral(" (") + xml.lastWriteError.detail + u')');

    // Without a picture of its own the template is saved with the built-in logo. Only this local
    // copy takes it: HautDePageImage stays null.
    QImage picture =
        HautDePageImage.isNull() ? builtInPicture(QStringLiteral("logo_cinovaxel_2013_export")) : HautDePageImage;
    // When even the built-in picture couldn't be loaded, top.png isn't written and the save still
    // counts as done; LireModele copes with a missing picture.
    if (!picture.isNull()) {
        const QString picturePath = QDir(folder).filePath(QStringLiteral("top.png"));
        // Encoded in memory before the file is touched: a picture that can't be encoded leaves a
        // top.png already there as it is.
        QByteArray png;
        QBuffer buffer(&png);
        cvxError erreur;
        if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG"))
            erreur.detail = QStringLiteral("the picture can't be encoded");
        else
            erreur = cvxFichierDeTravail::Ecrire(picturePath, png);
        if (erreur)
            return fail(lsCommuns::kImpossibleDEnregistrer().replace(QStringLiteral("%1"), picturePath) +
                        QStringLiteral(" (") + erreur.detail + u')');
    }
    // The object takes the new name only once both files are written; after a failure it still
    // goes by the name it had.
    NomModele = name;
    return true;
}

// Reads themesFolder/name/name.xml, the name serving as both folder and file stem, and works on a
// copy so that a failure midway can't leave half a template in the members.
bool SiteWebClass::LireModele(const QString& themesFolder, const QString& name)
{
    // Cleared before the copy is made: the copy carries lastError along, and assigning it back at
    // the end would otherwise bring an old error with it.
    lastError = {};
    if (!IsValidName(name)) {
        lastError = {0, {}, lsCommuns::kImpossibleDEnregistrer().replace(QStringLiteral("%1"), name), {}};
        cvxSystemLog::error(QStringLiteral("Invalid template name: ") + name);
        return false;
    }
    const QDir folder(QDir(themesFolder).filePath(name));
    cvxXML xml;
    if (!xml.OpenXML(folder.filePath(name + QStringLiteral(".xml")))) {
        lastError = {xml.lastOpenError().code, {}, xml.lastOpenError().message, {}};
        return false;
    }
    // A damaged file (a group where a value belongs, a value where a group does) is unreadable:
    // the model stays as it was.
    SiteWebClass lu = *this;
    {
        auto text = [&xml](const char* element, const QString& fallback) {
            return xml.GetNodeStringValue(QString::fromLatin1(element), fallback);
        };
        auto flag = [&xml](const char* element, bool fallback) {
            return xml.GetNodeBooleanValue(QString::fromLatin1(element), fallback);
        };
        auto number = [&xml](const char* element, qint64 fallback) {
            return xml.GetNodeIntegerValue(QString::fromLatin1(element), fallback);
        };
        // The fallbacks are given here and not taken from the current members, so an element the
        // file lacks doesn't inherit the value of the template loaded before. The labels further
        // down work the other way.
        lu.TitreFenetre = text("TitreFenetre", QStringLiteral("CINOVAXEL"));
        lu.NomPageIndex = text("NomPageIndex", QStringLiteral("index.php"));
        lu.HautDePageFormat = text("HautDePageFormat", QStringLiteral("Image"));
        lu.HautDePageTitre = text("HautDePageTitre", QStringLiteral("Cinovaxel"));
        lu.ListeDernieresEntrees = flag("ListeDernieresEntrees", true);
        lu.ListeDernieresEntreesNombre = number("ListeDernieresEntreesNombre", 10);
        lu.ListePaginer = flag("ListePaginer", true);
        lu.ListePaginerNombre = number("ListePaginerNombre", 50);
        lu.ListeSecondeColonne = text("ListeSecondeColonne", QStringLiteral("Genre"));
        lu.ListeDatePublication = flag("ListeDatePublication", true);
        lu.ListePretsEnCours = flag("ListePretsEnCours", true);
        lu.ListeNonVus = flag("ListeNonVus", true);
        lu.ListeLiens = flag("ListeLiens", false);
        lu.ListeCodePerso1 = flag("ListeCodePerso1", false);
        lu.ListeCodePerso2 = flag("ListeCodePerso2", false);
        lu.DetailBonus = flag("DetailBonus", true);
        lu.DetailCommentaires = flag("DetailCommentaires", false);
        lu.DetailInformationsSupport = flag("DetailInformationsSupport", true);
        lu.DetailLiens = flag("DetailLiens", false);
        lu.DetailCodePerso1 = flag("DetailCodePerso1", false);
        lu.DetailCodePerso2 = flag("DetailCodePerso2", false);
        lu.PiedCopyright = flag("PiedCopyright", true);
        lu.PiedCopyrightLibelle = text("PiedCopyrightLibelle", QString());
        lu.PiedMail = flag("PiedMail", false);
        lu.PiedMailNom = text("PiedMailNom", QString());
        lu.PiedMailAdresse = text("PiedMailAdresse", QString());
        lu.LiensTitre = text("LiensTitre", lsSiteWeb::kMesLiens());
        lu.CodePerso1Titre = text("CodePerso1Titre", lsSiteWeb::kCodePerso1());
        lu.CodePerso1Valeur = text("CodePerso1Valeur", QString());
        lu.CodePerso2Titre = text("CodePerso2Titre", lsSiteWeb::kCodePerso2());
        lu.CodePerso2Valeur = text("CodePerso2Valeur", QString());

        // The links are replaced as a whole: those of the previous template must not mix with the
        // ones read.
        lu.LiensURL.clear();
        const qint64 links = xml.CountSubnode(QStringLiteral("LienURL"), QStringLiteral("LiensURL"));
        for (qint64 i = 0; i < links; ++i) {
            // The block's path and the index i together pick one LienURL group, in file order.
            const QString bloc = QStringLiteral("LiensURL/LienURL");
            const QString label = xml.GetSubnodeStringValue(i, bloc, QStringLiteral("Libelle"), QString());
            // The label is the dictionary's key, so a link without one is skipped along with its
            // URL. When two links share a label, the first keeps its place and the last URL wins.
            if (!label.isEmpty())
                lu.LiensURL.insert(label, xml.GetSubnodeStringValue(i, bloc, QStringLiteral("URL"), QString()));
        }
        // No clear here, unlike the links: the file's labels are laid over those already held. A
        // file that lists only "no_result" changes that text and leaves the others as they were,
        // so a label missing from the file still has a text. An unknown key is added at the end.
        const qint64 labels = xml.CountSubnode(QStringLiteral("Libelle"), QStringLiteral("Libelles"));
        for (qint64 i = 0; i < labels; ++i) {
            const QString bloc = QStringLiteral("Libelles/Libelle");
            const QString key = xml.GetSubnodeStringValue(i, bloc, QStringLiteral("Variable"), QString());
            if (!key.isEmpty())
                lu.Libelles.insert(key, xml.GetSubnodeStringValue(i, bloc, QStringLiteral("Valeur"), QString()));
        }
    }
    // One check after the last read covers them all, which is why the reads above don't test
    // anything themselves. It has to come before the assignment to *this.
    if (const cvxError& misuse = xml.readError()) {
        lastError = {0, {}, lsCommuns::kFichierVideOuIllisible() + QStringLiteral(" (") + name + u')', {}};
        cvxSystemLog::error(QStringLiteral("Unreadable template ") + name + QStringLiteral(": ") + misuse.message);
        return false;
    }
    *this = std::move(lu);
    // Loaded after the settings are taken over, as a missing or unreadable top.png isn't a
    // failure: the built-in logo stands in and the load still succeeds.
    const QImage picture = cvxPosterCodec::Load(folder.filePath(QStringLiteral("top.png")));
    HautDePageImage = picture.isNull() ? builtInPicture(QStringLiteral("logo_cinovaxel_2013")) : picture;
    NomModele = name;
    return true;
}
