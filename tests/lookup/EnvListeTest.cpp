/*
 * Checks the context that search scripts run in, from single calls made in C++ to a four-source
 * script file passed through the interpreter. A recording window takes the place of the real one:
 * the context gets it by reference and calls it for requests, headers, candidates, page lines and
 * the film record, and the tests read the recorded calls back. A typical case fills the page
 * lines, runs a source or calls a cvx_ method, then compares the recorder's lists and the
 * context's own fields. The lines must be set again before a source that searches them, because
 * some requests empty them.
 */
#include "EnvListe.h"
#include "ScriptRecherche.h"
#include "cvxDBRecord.h"
#include "cvxScriptEngine.h"
#include "cvxScriptExecution.h"

#include "cvxTestEnvironment.h"

#include <gtest/gtest.h>

namespace {

// A lookup without window: what the context asks for is written down.
struct FenetreTest : EnvListe::Fenetre
{
    // One SocketOrCache call, kept in the order in which the context made it. Tests index into
    // this list, so one extra request shifts the later entries.
    struct Requete
    {
        QString methode;
        QString url;
        // Stored as a number for comparison with plain integers: the cases below expect 0 for list
        // requests, 1 for detail requests and 2 for images.
        int socket;
    };
    QList<Requete> requetes;
    QList<std::tuple<int, QString, QString>> entetes;
    QString motsCles;
    QList<bool> etatsRecherche;
    int progressionsImage = 0;
    QStringList messages;
    QList<std::pair<QString, QString>> candidats;
    QStringList lignes;
    cvxDBRecord record;
    QString paramDetail;
    // Handed out by reference through NumeroPage(), so a next-page request changes it in place.
    qint64 numeroPage = 1;

    // Nothing is sent and no answer arrives; a test that needs a result page puts it into lignes
    // itself.
    void SocketOrCache(const QString& m, const QString& u, ScriptRecherche::SocketType s) override
    {
        requetes.append({m, u, static_cast<int>(s)});
    }
    void SetHeader(ScriptRecherche::SocketType s, const QString& n, const QString& v) override
    {
        entetes.append({static_cast<int>(s), n, v});
    }
    QString MotsCles() const override { return motsCles; }
    void RechercheListeEnCours(bool e) override { etatsRecherche.append(e); }
    void MontrerProgressionImage() override { ++progressionsImage; }
    void AfficheMessage(const QString& m) override { messages << m; }
    // Handles é alone, which is enough for the search words used here: " l'été " becomes " l'ete
    // ".
    QString RemoveAccents(const QString& t) const override { return QString(t).replace(u'é', u'e'); }
    void AjouterCandidat(const QString& c, const QString& t) override { candidats.append({c, t}); }
    // Guards the two methods below, which call last() and so need a non-empty list. The cases ask
    // for the last title and rename it with no candidate stored, so the context has to notice the
    // empty list first.
    bool AUnCandidat() const override { return !candidats.isEmpty(); }
    QString TitreDernierCandidat() const override { return candidats.last().second; }
    void RenommerDernierCandidat(const QString& t) override { candidats.last().second = t; }
    qsizetype NombreLignesPage() const override { return lignes.size(); }
    QString LignePage(qsizetype index) const override { return lignes.at(index); }
    void ViderLignesPage() override { lignes.clear(); }
    // A reference, like the two results below it: what the context stores lands directly in the
    // member that the tests read.
    cvxDBRecord& tempRecord() override { return record; }
    QString& ParamDetail() override { return paramDetail; }
    qint64& NumeroPage() override { return numeroPage; }
};

// The page of the line-search cases: 5 lines.
const QStringList kPage = {QStringLiteral("<html>"), QStringLiteral("  Titre  "), QStringLiteral("Le TITRE du film"),
                           QStringLiteral("\tfin\t"), QStringLiteral("Titre")};

// One search call and the line it must give, -1 meaning no match. The same number is expected as
// printed result and as kept index.
struct CasRecherche
{
    // Placed inside Str(...), so it has to be an expression with a value, not a statement.
    const char* appel; // source of an expression
    qint64 attendu;
};

// Holds the case only. Window, context and interpreter are built anew in the test body, so no line
// or index is left over from the case before.
class LigneRecherche : public testing::TestWithParam<CasRecherche>
{
};

// Each case runs through the interpreter, so the overload choice by argument type is part of it.
TEST_P(LigneRecherche, FindsTheLowestMatchingLineAndKeepsIt)
{
    const CasRecherche& cas = GetParam();
    FenetreTest fenetre;
    fenetre.lignes = kPage;
    EnvListe env(fenetre);
    // A value that none of the cases expects: a search that did not store its result, even a
    // failed one, would leave 99 behind.
    env.cvx_IndexRecherche = 99;
    cvxScriptEngine moteur;
    // Str turns the result into text and cvx_AfficheMessage hands it to the recorder, which is how
    // the value gets back to C++. The first case ends as the message "2".
    const auto r = cvxScriptExecution::Executer(
        moteur, env, QStringLiteral("cvx_AfficheMessage Str(%1)").arg(QString::fromUtf8(cas.appel)));
    // The two checks cover different stages. A source that compiles and then stops on a runtime
    // error still has the issue Executee, so only erreurExecution reveals it.
    ASSERT_EQ(r.issue, cvxScriptExecution::Issue::Executee) << cas.appel << " code " << r.codeErreur;
    ASSERT_FALSE(r.erreurExecution) << r.erreurExecution->toStdString();
    EXPECT_EQ(fenetre.messages, QStringList{QString::number(cas.attendu)}) << cas.appel;
    EXPECT_EQ(env.cvx_IndexRecherche, cas.attendu) << cas.appel;
}

INSTANTIATE_TEST_SUITE_P(EnvListe, LigneRecherche,
                         testing::Values(CasRecherche{"cvx_Recherche(\"titre\", 1, True)", 2},
                                         CasRecherche{"cvx_Recherche(\"titre\", 3, True)", 5},
                                         CasRecherche{"cvx_Recherche(\"titre\", 1, False)", 2},
                                         CasRecherche{"cvx_Recherche(\"titre du\", 1, False)", 3},
                                         CasRecherche{"cvx_Recherche(\"FIN\", 1, True)", 4},
                                         CasRecherche{"cvx_Recherche(\" Titre\", 1, True)", -1},
                                         CasRecherche{"cvx_Recherche(\"titre\", 0, False)", -1},
                                         CasRecherche{"cvx_Recherche(\"titre\", 5, False)", 5},
                                         CasRecherche{"cvx_Recherche(\"titre\", 6, False)", -1},
                                         CasRecherche{"cvx_Recherche(\"titre\", 3, 3, False)", 3},
                                         CasRecherche{"cvx_Recherche(\"titre\", 3, 2, False)", -1},
                                         CasRecherche{"cvx_Recherche(\"titre\", 1, 6, False)", -1},
                                         CasRecherche{"cvx_Recherche(\"html\", 1, 1, False)", 1},
                                         CasRecherche{"cvx_Recherche(\"film\", 1, \"fin\", False)", 3},
                                         CasRecherche{"cvx_Recherche(\"titre\", 4, \"fin\", False)", -1},
                                         CasRecherche{"cvx_Recherche(\"fin\", 4, \"fin\", False)", 4},
                                         CasRecherche{"cvx_Recherche(\"html\", 2, \"absent\", False)", -1},
                                         CasRecherche{"cvx_Recherche(\"titre\", 2, \"html\", False)", -1}));

// A line number outside the page reads as an empty text, not as an error, so a script may read
// line i + 1 after a hit on the last line.
TEST(EnvListe, LinesAreReadFromOneWithinBounds)
{
    FenetreTest fenetre;
    fenetre.lignes = kPage;
    EnvListe env(fenetre);
    EXPECT_EQ(env.cvx_NombreLignes(), 5);
    EXPECT_EQ(env.cvx_ValeurLigne(0), QString());
    EXPECT_EQ(env.cvx_ValeurLigne(1), QStringLiteral("<html>"));
    EXPECT_EQ(env.cvx_ValeurLigne(5), QStringLiteral("Titre"));
    EXPECT_EQ(env.cvx_ValeurLigne(6), QString());
    // Emptied without telling the context. The count of 0 shows that it asks the window at the
    // time of the call and does not work from a copy.
    fenetre.lignes.clear();
    EXPECT_EQ(env.cvx_NombreLignes(), 0);
    EXPECT_EQ(env.cvx_Recherche(QStringLiteral("x"), 1, false), -1);
    EXPECT_EQ(env.cvx_IndexRecherche, -1);
}

// Value names are matched without regard to case, and some differ from the column they fill:
// Sous-Titres goes to SousTitres, BandeAnnonce to BAChemin.
TEST(EnvListe, FoundValuesGoToTheirColumns)
{
    FenetreTest fenetre;
    EnvListe env(fenetre);
    env.cvx_MemoriseValeur(QStringLiteral("titrevf"), QStringLiteral("Alien"));
    env.cvx_MemoriseValeur(QStringLiteral("Sous-Titres"), QStringLiteral("Français"));
    // The column's own name is not accepted where the script name differs. This call leaves
    // "Français" in place, as the BAChemin call below leaves the trailer address.
    env.cvx_MemoriseValeur(QStringLiteral("SousTitres"), QStringLiteral("jamais"));
    env.cvx_MemoriseValeur(QStringLiteral("BandeAnnonce"), QStringLiteral("http://127.0.0.1/ba.mp4"));
    env.cvx_MemoriseValeur(QStringLiteral("BAChemin"), QStringLiteral("jamais"));
    env.cvx_MemoriseValeur(QStringLiteral("Genre"), QStringLiteral("Horreur"));
    // A second value replaces the first; nothing is appended.
    env.cvx_MemoriseValeur(QStringLiteral("Genre"), QStringLiteral("SF"));
    // Duree is a number column, so "117 min" is stored as 117. Annee is text and keeps its blanks
    // and words.
    env.cvx_MemoriseValeur(QStringLiteral("Duree"), QStringLiteral("117 min"));
    env.cvx_MemoriseValeur(QStringLiteral("Annee"), QStringLiteral(" vers 1979 "));
    env.cvx_MemoriseValeur(QStringLiteral("Acteurs"), QStringLiteral("Sigourney Weaver\nJohn Hurt"));

    EXPECT_EQ(fenetre.record.TitreVF, QStringLiteral("Alien"));
    EXPECT_EQ(fenetre.record.SousTitres, QStringLiteral("Français"));
    EXPECT_EQ(fenetre.record.BAChemin, QStringLiteral("http://127.0.0.1/ba.mp4"));
    EXPECT_EQ(fenetre.record.Genre, QStringLiteral("SF"));
    EXPECT_EQ(fenetre.record.Duree, 117);
    EXPECT_EQ(fenetre.record.Annee, QStringLiteral(" vers 1979 "));
    EXPECT_EQ(fenetre.record.Acteurs, QStringLiteral("Sigourney Weaver\nJohn Hurt")) << "stored as given";

    EXPECT_EQ(env.cvx_Valeur(QStringLiteral("Duree")), QStringLiteral("117"));
    // Reading converts line ends: the \n held in the record comes back as \r, while the record
    // itself stays unchanged.
    EXPECT_EQ(env.cvx_Valeur(QStringLiteral("ACTEURS")), QStringLiteral("Sigourney Weaver\rJohn Hurt"));
    // A name that is not served gives an empty text, not an error, even though the SousTitres
    // column is filled at this point.
    EXPECT_EQ(env.cvx_Valeur(QStringLiteral("SousTitres")), QString());
    EXPECT_EQ(env.cvx_Valeur(QStringLiteral("Affiche")), QString());
    // Switches read as the words OUI and NON; cvx_InclureRoles has not been set in this test and
    // reads as NON.
    EXPECT_EQ(env.cvx_Valeur(QStringLiteral("InclureRoles")), QStringLiteral("NON"));
    env.cvx_InclureNotes = true;
    env.cvx_Radio = QStringLiteral("VO");
    EXPECT_EQ(env.cvx_Valeur(QStringLiteral("inclurenotes")), QStringLiteral("OUI"));
    EXPECT_EQ(env.cvx_Valeur(QStringLiteral("RadioBouton")), QStringLiteral("VO"));

    // Values are read from the window's record at the time of the call, so clearing it shows at
    // once: the number column reads "0", the text column empty.
    fenetre.record.Clear();
    EXPECT_EQ(env.cvx_Valeur(QStringLiteral("Duree")), QStringLiteral("0"));
    EXPECT_EQ(env.cvx_Valeur(QStringLiteral("TitreVF")), QString());
}

TEST(EnvListe, RequestsAndCandidates)
{
    FenetreTest fenetre;
    fenetre.lignes = kPage;
    EnvListe env(fenetre);
    EXPECT_EQ(env.cvx_DernierTitre(), QString());
    // With no candidate there is nothing to rename, and the call must not create an entry.
    env.cvx_MemoriseDernierTitre(QStringLiteral("rien"));
    EXPECT_TRUE(fenetre.candidats.isEmpty());
    env.cvx_MemoriseTitre(QStringLiteral("12"), QStringLiteral("Alien"));
    // A candidate without a key is stored as well. The rename after it touches this last entry
    // alone, so "Alien" keeps its title.
    env.cvx_MemoriseTitre(QString(), QStringLiteral("Aliens"));
    env.cvx_MemoriseDernierTitre(QStringLiteral("Aliens (1986)"));
    EXPECT_EQ(env.cvx_DernierTitre(), QStringLiteral("Aliens (1986)"));
    EXPECT_EQ(fenetre.candidats.first(), std::make_pair(QStringLiteral("12"), QStringLiteral("Alien")));
    EXPECT_EQ(fenetre.candidats.last().first, QString());

    // Keeps its third argument as the detail parameter and empties the lines. The plain detail
    // request further down does the opposite: it resets the parameter and leaves the lines.
    env.cvx_RequeteDetailSuite(QStringLiteral("GET"), QStringLiteral("http://127.0.0.1/d2"), QStringLiteral("casting"));
    EXPECT_EQ(env.cvx_ParametreDetail(), QStringLiteral("casting"));
    EXPECT_TRUE(fenetre.lignes.isEmpty());
    fenetre.lignes = kPage;
    env.cvx_RequeteDetail(QStringLiteral("GET"), QStringLiteral("http://127.0.0.1/d1"));
    EXPECT_EQ(env.cvx_ParametreDetail(), QString());
    EXPECT_EQ(fenetre.lignes.size(), 5) << "a detail request keeps the lines";

    // The page number arrives as text: "2.9" is cut to 2, not rounded to 3, and "x" gives 0. The
    // lines are refilled in each round, otherwise the check that they were emptied would prove
    // nothing after the first.
    for (const auto& [texte, page] : {std::pair{"3", 3}, std::pair{"2.9", 2}, std::pair{"x", 0}}) {
        fenetre.lignes = kPage;
        env.cvx_RequetePageSuivanteListe(QStringLiteral("GET"), QStringLiteral("http://127.0.0.1/p"),
                                         QString::fromUtf8(texte));
        EXPECT_EQ(fenetre.numeroPage, page) << texte;
        EXPECT_TRUE(fenetre.lignes.isEmpty());
    }
    // Three entries for the three next-page requests: the two detail requests before them report
    // no running search. The outer parentheses keep the macro from splitting the braced list at
    // its commas.
    EXPECT_EQ(fenetre.etatsRecherche, (QList<bool>{true, true, true}));
    env.cvx_RequeteImage(QStringLiteral("GET"), QStringLiteral("http://127.0.0.1/a.jpg"));
    EXPECT_EQ(fenetre.progressionsImage, 1);
    QList<int> sockets;
    for (const auto& r : fenetre.requetes)
        sockets << r.socket;
    EXPECT_EQ(sockets, (QList<int>{1, 1, 0, 0, 0, 2}));
    // é is encoded as its two UTF-8 bytes and the blank as %20, not as a plus sign. The
    // apostrophe, & and / are encoded too, so the result stays one value inside a query string.
    EXPECT_EQ(EnvListe::cvx_EncodeURL(QStringLiteral("l'été & co/1")),
              QStringLiteral("l%27%C3%A9t%C3%A9%20%26%20co%2F1"));
}

// A search script in the file format, its four sources run at their moments against the context.
const char* const kScriptFilms = R"(<?xml version="1.0" encoding="UTF-8"?>
<script>
  <informations_site><nom>Films Locaux</nom><url>http://127.0.0.1/</url></informations_site>
  <informations_script><langue>Français</langue><version_mini_cinovaxel>2.0.0</version_mini_cinovaxel></informations_script>
  <options_script><radio_bouton_1>VF</radio_bouton_1><radio_bouton_2>VO</radio_bouton_2><roles>OUI</roles></options_script>
  <scripts>
    <script_0><![CDATA[' list request
cvx_HeaderListe "Accept-Language", "fr"
cvx_EncodagePage "ISO-8859-1"
cvx_RequeteListe "GET", "http://127.0.0.1/cherche?q=" + cvx_EncodeURL(cvx_SansAccent(cvx_MotsCles))]]></script_0>
    <script_1><![CDATA[Dim i As Integer = 1
Dim cle, titre As String
While i > 0
  i = cvx_Recherche("<a href=", i, False)
  If i > 0 Then
    cle = NthField(NthField(cvx_ValeurLigne(i), "id=", 2), """", 1)
    titre = Trim(cvx_ValeurLigne(i + 1))
    cvx_MemoriseTitre cle, titre
    i = i + 1
  End If
Wend
If cvx_Recherche("Page suivante", 1, False) > 0 Then
  cvx_RequetePageSuivanteListe "GET", "http://127.0.0.1/cherche?page=2", "2"
End If]]></script_1>
    <script_2><![CDATA[If cvx_Valeur("InclureRoles") = "OUI" Then
  cvx_HeaderDetail "X-Roles", "1"
End If
cvx_RequeteDetail "GET", "http://127.0.0.1/film?id=" + cvx_IdentifiantDetail + "&v=" + cvx_Valeur("RadioBouton")]]></script_2>
    <script_3><![CDATA[Dim i As Integer
i = cvx_Recherche("<h1", 1, False)
If i > 0 Then cvx_MemoriseValeur "TitreVF", cvx_ValeurLigne(i + 1)
i = cvx_Recherche("Durée", 1, "</table>", False)
If i > 0 Then cvx_MemoriseValeur "Duree", Trim(cvx_ValeurLigne(i + 2))
cvx_MemoriseValeur "Sous-Titres", "Français, Anglais"
cvx_MemoriseValeur "BandeAnnonce", "http://127.0.0.1/ba/" + cvx_IdentifiantDetail
cvx_RequeteImage "GET", "http://127.0.0.1/affiche/" + cvx_IdentifiantDetail + ".jpg"]]></script_3>
  </scripts>
</script>
)";

// Source 0 requests the list, source 1 reads a result page, source 2 requests the chosen film and
// source 3 reads its page. One context and one window serve the four, so candidates and requests
// add up from run to run, while script variables such as i are declared anew in each source.
TEST(EnvListe, FourSourcesOfAScriptFileRunAtTheirMoments)
{
    const QString fichier = cvxTest::tempPath(QStringLiteral("Actifs/films_locaux.XML"));
    ASSERT_TRUE(cvxTest::writeFile(fichier, kScriptFilms));
    ScriptRecherche script;
    script.LireScript(fichier);
    ASSERT_EQ(script.NomSite, QStringLiteral("Films Locaux"));

    FenetreTest fenetre;
    // The outer blanks survive: neither accent removal nor encoding trims, so the address ends in
    // q=%20l%27ete%20.
    fenetre.motsCles = QStringLiteral(" l'été ");
    EnvListe env(fenetre);
    // Source 2 reads these two through cvx_Valeur as "OUI" and "VO", which leads to the X-Roles
    // header and to v=VO in the address.
    env.cvx_InclureRoles = true;
    env.cvx_Radio = QStringLiteral("VO");
    cvxScriptEngine moteur;
    auto executer = [&](int n) {
        const auto r = cvxScriptExecution::Executer(moteur, env, script.Script[n]);
        EXPECT_EQ(r.issue, cvxScriptExecution::Issue::Executee)
            << "source " << n << " line " << r.ligneErreur << " code " << r.codeErreur;
        EXPECT_FALSE(r.erreurExecution) << "source " << n << ": "
                                        << r.erreurExecution.value_or(QString()).toStdString();
    };

    executer(0);
    // Must stop the test on failure, because the next checks index into the list.
    ASSERT_EQ(fenetre.requetes.size(), 1);
    EXPECT_EQ(fenetre.requetes[0].url, QStringLiteral("http://127.0.0.1/cherche?q=%20l%27ete%20"));
    EXPECT_EQ(fenetre.requetes[0].socket, 0);
    EXPECT_EQ(env.Encodage, QStringLiteral("ISO-8859-1"));
    EXPECT_EQ(fenetre.entetes.first(), std::make_tuple(0, QStringLiteral("Accept-Language"), QStringLiteral("fr")));

    // First result page, as the page decoder leaves it: a text line after each tag line.
    fenetre.lignes = {QStringLiteral("<a href=\"/film?id=11\">"),
                      QStringLiteral(" L'Été meurtrier "),
                      QStringLiteral("<a href=\"/film?id=12\">"),
                      QStringLiteral("Été 85"),
                      QStringLiteral("<span>"),
                      QStringLiteral("Page suivante")};
    executer(1);
    ASSERT_EQ(fenetre.requetes.size(), 2);
    EXPECT_EQ(fenetre.requetes[1].url, QStringLiteral("http://127.0.0.1/cherche?page=2"));
    EXPECT_EQ(fenetre.numeroPage, 2);
    // A page without "Page suivante": its candidate joins the two already stored, and no further
    // request goes out.
    fenetre.lignes = {QStringLiteral("<a href=\"/film?id=13\">"), QStringLiteral("L'Été de Kikujiro")};
    executer(1);
    EXPECT_EQ(fenetre.requetes.size(), 2) << "no third page";
    ASSERT_EQ(fenetre.candidats.size(), 3);
    EXPECT_EQ(fenetre.candidats[0], std::make_pair(QStringLiteral("11"), QStringLiteral("L'Été meurtrier")));
    EXPECT_EQ(fenetre.candidats[2], std::make_pair(QStringLiteral("13"), QStringLiteral("L'Été de Kikujiro")));

    // Plays the part of choosing the second candidate, key "12". Sources 2 and 3 build their
    // addresses from this field, so it has to be set before they run.
    env.cvx_IdentifiantDetail = fenetre.candidats[1].first;
    executer(2);
    ASSERT_EQ(fenetre.requetes.size(), 3);
    EXPECT_EQ(fenetre.requetes[2].url, QStringLiteral("http://127.0.0.1/film?id=12&v=VO"));
    EXPECT_EQ(fenetre.requetes[2].socket, 1);
    EXPECT_EQ(fenetre.entetes.last(), std::make_tuple(1, QStringLiteral("X-Roles"), QStringLiteral("1")));

    fenetre.lignes = {QStringLiteral("<h1>"),  QStringLiteral("Été 85"),  QStringLiteral("<table>"),
                      QStringLiteral("<td>"),  QStringLiteral("Durée"),   QStringLiteral("<td>"),
                      QStringLiteral(" 101 "), QStringLiteral("</table>")};
    executer(3);
    EXPECT_EQ(fenetre.record.TitreVF, QStringLiteral("Été 85"));
    EXPECT_EQ(fenetre.record.Duree, 101);
    EXPECT_EQ(fenetre.record.SousTitres, QStringLiteral("Français, Anglais"));
    EXPECT_EQ(fenetre.record.BAChemin, QStringLiteral("http://127.0.0.1/ba/12"));
    ASSERT_EQ(fenetre.requetes.size(), 4);
    EXPECT_EQ(fenetre.requetes[3].url, QStringLiteral("http://127.0.0.1/affiche/12.jpg"));
    EXPECT_EQ(fenetre.requetes[3].socket, 2);
    EXPECT_EQ(fenetre.progressionsImage, 1);
}

// These sources are refused at compile time, before a statement runs. tempRecord shows that a
// method of the window interface does not become a script name just because the context can call
// it.
TEST(EnvListe, ScriptsReachNothingButTheContext)
{
    FenetreTest fenetre;
    EnvListe env(fenetre);
    cvxScriptEngine moteur;
    for (const char* source : {"cvx_DebugMsg \"x\"", "cvx_DebugMsg \"x\", 2", "Shell \"ls\"", "tempRecord.Clear"}) {
        const auto r = cvxScriptExecution::Executer(moteur, env, QString::fromUtf8(source));
        EXPECT_EQ(r.issue, cvxScriptExecution::Issue::ErreurCompilation) << source;
        EXPECT_EQ(r.codeErreur, 11) << source;
        EXPECT_EQ(r.ligneErreur, 1) << source;
    }
}

TEST(EnvListe, AnEndlessSourceEndsWithARuntimeErrorAndKeepsWhatItStored)
{
    FenetreTest fenetre;
    EnvListe env(fenetre);
    cvxScriptEngine moteur;
    cvxScriptEngine::Limits limites;
    // Set before the run: the loop below has no exit of its own, so the step count is what ends
    // it.
    limites.steps = 10'000;
    moteur.setLimits(limites);
    const auto r = cvxScriptExecution::Executer(
        moteur, env, QStringLiteral("cvx_MemoriseValeur \"TitreVF\", \"Alien\"\rWhile True\rcvx_NombreLignes\rWend"));
    // The source compiled and started, so the issue is Executee; the stop at the limit is reported
    // as a runtime error.
    EXPECT_EQ(r.issue, cvxScriptExecution::Issue::Executee);
    ASSERT_TRUE(r.erreurExecution);
    EXPECT_EQ(*r.erreurExecution, QStringLiteral("The script ran past its step limit and was stopped."));
    // A stopped run is not rolled back: the title stored before the loop stays in the record.
    EXPECT_EQ(fenetre.record.TitreVF, QStringLiteral("Alien"));
}

} // namespace
