/*
 * Copies a site template's settings field by field between SiteWebClass and the form's flat
 * values, in both directions. The index page's file name and the header format are words in the
 * template but booleans here, so loading and then applying writes them back in one fixed spelling.
 * Links are replaced as a whole, while labels are matched by key. The two methods have to name the
 * same fields: a setting added to one alone would be shown but not saved, or saved without having
 * been read.
 */
#include "cvxSiteEditorForm.h"

#include "SiteWebClass.h"

void cvxSiteEditorForm::Load(const SiteWebClass& site)
{
    TitreFenetre = site.TitreFenetre;
    // A page name other than "index.php" counts as the list page. A template naming "accueil.php"
    // gives false, and Apply then stores "cinovaxel_liste.php" in its place.
    PHPIndex = site.NomPageIndex.compare(QStringLiteral("index.php"), Qt::CaseInsensitive) == 0;
    HautDePageImage = site.HautDePageFormat.compare(QStringLiteral("Image"), Qt::CaseInsensitive) == 0;
    Image = site.HautDePageImage;
    TitreHautDePage = site.HautDePageTitre;
    DernieresEntrees = site.ListeDernieresEntrees;
    DernieresEntreesNombre = site.ListeDernieresEntreesNombre;
    Paginer = site.ListePaginer;
    NbFilmsParPage = site.ListePaginerNombre;
    SecondeColonne = site.ListeSecondeColonne;
    DatePublication = site.ListeDatePublication;
    AfficherPrets = site.ListePretsEnCours;
    AfficherFilmsVus = site.ListeNonVus;
    ListeLiens = site.ListeLiens;
    ListeCodePerso1 = site.ListeCodePerso1;
    ListeCodePerso2 = site.ListeCodePerso2;
    AfficherBonus = site.DetailBonus;
    AfficherCommentaires = site.DetailCommentaires;
    AfficherInformationsSupport = site.DetailInformationsSupport;
    DetailLiens = site.DetailLiens;
    DetailCodePerso1 = site.DetailCodePerso1;
    DetailCodePerso2 = site.DetailCodePerso2;
    Copyright = site.PiedCopyright;
    CopyrightTexte = site.PiedCopyrightLibelle;
    Mail = site.PiedMail;
    MailNom = site.PiedMailNom;
    MailAdresse = site.PiedMailAdresse;
    TitreLiens = site.LiensTitre;
    Liens = site.LiensURL.entries();
    TitreCodePerso1 = site.CodePerso1Titre;
    CodePerso1 = site.CodePerso1Valeur;
    TitreCodePerso2 = site.CodePerso2Titre;
    CodePerso2 = site.CodePerso2Valeur;
    // Rows are updated but never added, so the label rows must be in place before Load; with none,
    // this loop changes nothing.
    for (const auto& [key, text] : site.Libelles.entries()) {
        for (auto& row : Libelles) {
            if (row.first.compare(key, Qt::CaseInsensitive) == 0)
                row.second = text;
        }
    }
}

void cvxSiteEditorForm::Apply(SiteWebClass& site) const
{
    site.TitreFenetre = TitreFenetre;
    site.NomPageIndex = PHPIndex ? QStringLiteral("index.php") : QStringLiteral("cinovaxel_liste.php");
    site.HautDePageFormat = HautDePageImage ? QStringLiteral("Image") : QStringLiteral("Texte");
    site.HautDePageTitre = TitreHautDePage;
    site.ListeDernieresEntrees = DernieresEntrees;
    site.ListeDernieresEntreesNombre = DernieresEntreesNombre;
    site.ListePaginer = Paginer;
    site.ListePaginerNombre = NbFilmsParPage;
    site.ListeSecondeColonne = SecondeColonne;
    site.ListeDatePublication = DatePublication;
    site.ListePretsEnCours = AfficherPrets;
    site.ListeNonVus = AfficherFilmsVus;
    site.ListeLiens = ListeLiens;
    site.ListeCodePerso1 = ListeCodePerso1;
    site.ListeCodePerso2 = ListeCodePerso2;
    site.DetailBonus = AfficherBonus;
    site.DetailCommentaires = AfficherCommentaires;
    site.DetailInformationsSupport = AfficherInformationsSupport;
    site.DetailLiens = DetailLiens;
    site.DetailCodePerso1 = DetailCodePerso1;
    site.DetailCodePerso2 = DetailCodePerso2;
    site.PiedCopyright = Copyright;
    site.PiedCopyrightLibelle = CopyrightTexte;
    site.PiedMail = Mail;
    site.PiedMailNom = MailNom;
    site.PiedMailAdresse = MailAdresse;
    site.LiensTitre = TitreLiens;
    // Without this, a link deleted or renamed in the form would stay in the template beside the
    // new ones.
    site.LiensURL.clear();
    for (const auto& [name, address] : Liens)
        site.LiensURL.insert(name, address);
    site.CodePerso1Titre = TitreCodePerso1;
    site.CodePerso1Valeur = CodePerso1;
    site.CodePerso2Titre = TitreCodePerso2;
    site.CodePerso2Valeur = CodePerso2;
    for (const auto& [key, text] : Libelles)
        site.Libelles.insert(key, text);
    // The picture goes back even when the title header is selected, so switching the format does
    // not lose it.
    site.HautDePageImage = Image;
}
