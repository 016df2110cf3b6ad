#include "EnvListe.h"

#include "CommunTextes.h"
#include "cvxDBRecord.h"

#include <QUrl>

#include <cmath>

namespace {

using T = cvxScriptType;
using V = cvxScriptValue;

// The found-value names and their record columns, in the order they are tested.
struct ChampTrouve
{
    const char* nom;
    const char* colonne;
};
constexpr ChampTrouve kChamps[] = {
    {"TitreVF", "TitreVF"},
    {"TitreVO", "TitreVO"},
    {"Edition", "Edition"},
    {"Pays", "Pays"},
    {"Genre", "Genre"},
    {"Annee", "Annee"},
    {"Duree", "Duree"},
    {"Acteurs", "Acteurs"},
    {"Realisateurs", "Realisateurs"},
    {"Synopsis", "Synopsis"},
    {"Bonus", "Bonus"},
    {"Langues", "Langues"},
    {"Sous-Titres", "SousTitres"},
    {"Audio", "Audio"},
    {"Commentaires", "Commentaires"},
    {"BandeAnnonce", "BAChemin"},
};

const char* colonneDe(const QString& champ)
{
    for (const ChampTrouve& c : kChamps) {
        if (champ.compare(QLatin1String(c.nom), Qt::CaseInsensitive) == 0)
            return c.colonne;
    }
    return nullptr;
}

// The leading whole number of a text (blanks and a sign allowed before it), 0 without one.
qint64 entierEnTete(const QString& texte)
{
    const QString t = texte.trimmed();
    qsizetype fin = 0;
    if (fin < t.size() && (t[fin] == u'-' || t[fin] == u'+'))
        ++fin;
    while (fin < t.size() && t[fin] >= u'0' && t[fin] <= u'9')
        ++fin;
    bool ok = false;
    const qint64 v = t.left(fin).toLongLong(&ok);
    return ok ? v : 0;
}

bool correspond(const QString& ligne, const QString& texte, bool exact)
{
    if (exact)
        return ligne.trimmed().compare(texte, Qt::CaseInsensitive) == 0;
    return ligne.contains(texte, Qt::CaseInsensitive);
}

QString n(qint64 v)
{
    return QString::number(v);
}

} // namespace

EnvListe::EnvListe(Fenetre& fenetre)
    : m_fenetre(fenetre)
{
    auto s = [](const std::vector<V>& a, size_t k) {
        return a[k].s;
    };
    auto sub = [](std::function<void(const std::vector<V>&)> f) {
        return [f = std::move(f)](const std::vector<V>& a) {
            f(a);
            return V();
        };
    };
    m_host.methods = {
        {QStringLiteral("cvx_AfficheMessage"), {T::String}, T::Nothing, sub([this, s](const auto& a) {
             cvx_AfficheMessage(s(a, 0));
         })},
        {QStringLiteral("cvx_DernierTitre"),
         {},
         T::String,
         [this](const auto&) {
             return V::string(cvx_DernierTitre());
         }},
        {QStringLiteral("cvx_EncodagePage"), {T::String}, T::Nothing, sub([this, s](const auto& a) {
             cvx_EncodagePage(s(a, 0));
         })},
        {QStringLiteral("cvx_EncodeURL"),
         {T::String},
         T::String,
         [s](const auto& a) {
             return V::string(cvx_EncodeURL(s(a, 0)));
         }},
        {QStringLiteral("cvx_HeaderDetail"), {T::String, T::String}, T::Nothing, sub([this, s](const auto& a) {
             cvx_HeaderDetail(s(a, 0), s(a, 1));
         })},
        {QStringLiteral("cvx_HeaderListe"), {T::String, T::String}, T::Nothing, sub([this, s](const auto& a) {
             cvx_HeaderListe(s(a, 0), s(a, 1));
         })},
        {QStringLiteral("cvx_MemoriseDernierTitre"), {T::String}, T::Nothing, sub([this, s](const auto& a) {
             cvx_MemoriseDernierTitre(s(a, 0));
         })},
        {QStringLiteral("cvx_MemoriseTitre"), {T::String, T::String}, T::Nothing, sub([this, s](const auto& a) {
             cvx_MemoriseTitre(s(a, 0), s(a, 1));
         })},
        {QStringLiteral("cvx_MemoriseValeur"), {T::String, T::String}, T::Nothing, sub([this, s](const auto& a) {
             cvx_MemoriseValeur(s(a, 0), s(a, 1));
         })},
        {QStringLiteral("cvx_MotsCles"),
         {},
         T::String,
         [this](const auto&) {
             return V::string(cvx_MotsCles());
         }},
        {QStringLiteral("cvx_NombreLignes"),
         {},
         T::Integer,
         [this](const auto&) {
             return V::integer(cvx_NombreLignes());
         }},
        {QStringLiteral("cvx_ParametreDetail"),
         {},
         T::String,
         [this](const auto&) {
             return V::string(cvx_ParametreDetail());
         }},
        {QStringLiteral("cvx_Recherche"),
         {T::String, T::Integer, T::Boolean},
         T::Integer,
         [this](const auto& a) {
             return V::integer(cvx_Recherche(a[0].s, a[1].i, a[2].b));
         }},
        {QStringLiteral("cvx_Recherche"),
         {T::String, T::Integer, T::Integer, T::Boolean},
         T::Integer,
         [this](const auto& a) {
             return V::integer(cvx_Recherche(a[0].s, a[1].i, a[2].i, a[3].b));
         }},
        {QStringLiteral("cvx_Recherche"),
         {T::String, T::Integer, T::String, T::Boolean},
         T::Integer,
         [this](const auto& a) {
             return V::integer(cvx_Recherche(a[0].s, a[1].i, a[2].s, a[3].b));
         }},
        {QStringLiteral("cvx_RequeteDetail"), {T::String, T::String}, T::Nothing, sub([this, s](const auto& a) {
             cvx_RequeteDetail(s(a, 0), s(a, 1));
         })},
        {QStringLiteral("cvx_RequeteDetailSuite"),
         {T::String, T::String, T::String},
         T::Nothing,
         sub([this, s](const auto& a) { cvx_RequeteDetailSuite(s(a, 0), s(a, 1), s(a, 2)); })},
        {QStringLiteral("cvx_RequeteImage"), {T::String, T::String}, T::Nothing, sub([this, s](const auto& a) {
             cvx_RequeteImage(s(a, 0), s(a, 1));
         })},
        {QStringLiteral("cvx_RequeteListe"), {T::String, T::String}, T::Nothing, sub([this, s](const auto& a) {
             cvx_RequeteListe(s(a, 0), s(a, 1));
         })},
        {QStringLiteral("cvx_RequetePageSuivanteListe"),
         {T::String, T::String, T::String},
         T::Nothing,
         sub([this, s](const auto& a) { cvx_RequetePageSuivanteListe(s(a, 0), s(a, 1), s(a, 2)); })},
        {QStringLiteral("cvx_SansAccent"),
         {T::String},
         T::String,
         [this, s](const auto& a) {
             return V::string(cvx_SansAccent(s(a, 0)));
         }},
        {QStringLiteral("cvx_Valeur"),
         {T::String},
         T::String,
         [this, s](const auto& a) {
             return V::string(cvx_Valeur(s(a, 0)));
         }},
        {QStringLiteral("cvx_ValeurLigne"),
         {T::Integer},
         T::String,
         [this](const auto& a) {
             return V::string(cvx_ValeurLigne(a[0].i));
         }},
    };
    m_host.properties = {
        {QStringLiteral("Encodage"), T::String, [this] { return V::string(Encodage); },
         [this](const V& v) {
             Encodage = v.s;
         }},
        {QStringLiteral("cvx_IdentifiantDetail"), T::String, [this] { return V::string(cvx_IdentifiantDetail); },
         [this](const V& v) {
             cvx_IdentifiantDetail = v.s;
         }},
        {QStringLiteral("cvx_InclureNotes"), T::Boolean, [this] { return V::boolean(cvx_InclureNotes); },
         [this](const V& v) {
             cvx_InclureNotes = v.b;
         }},
        {QStringLiteral("cvx_InclureRoles"), T::Boolean, [this] { return V::boolean(cvx_InclureRoles); },
         [this](const V& v) {
             cvx_InclureRoles = v.b;
         }},
        {QStringLiteral("cvx_IndexRecherche"), T::Integer, [this] { return V::integer(cvx_IndexRecherche); },
         [this](const V& v) {
             cvx_IndexRecherche = v.i;
         }},
        {QStringLiteral("cvx_Radio"), T::String, [this] { return V::string(cvx_Radio); },
         [this](const V& v) {
             cvx_Radio = v.s;
         }},
    };
}

void EnvListe::cvx_DebugMsg(const QString&) const {}

void EnvListe::cvx_DebugMsg(const QString&, qint64) const {}

void EnvListe::cvx_AfficheMessage(const QString& message)
{
    m_fenetre.AfficheMessage(message);
}

QString EnvListe::cvx_DernierTitre() const
{
    return m_fenetre.AUnCandidat() ? m_fenetre.TitreDernierCandidat() : QString();
}

void EnvListe::cvx_EncodagePage(const QString& encodage)
{
    Encodage = encodage;
}

QString EnvListe::cvx_EncodeURL(const QString& texte)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(texte));
}

void EnvListe::cvx_HeaderDetail(const QString& nom, const QString& valeur)
{
    m_fenetre.SetHeader(ScriptRecherche::SocketType::Detail, nom, valeur);
}

void EnvListe::cvx_HeaderListe(const QString& nom, const QString& valeur)
{
    m_fenetre.SetHeader(ScriptRecherche::SocketType::Liste, nom, valeur);
}

void EnvListe::cvx_MemoriseDernierTitre(const QString& titre)
{
    if (m_fenetre.AUnCandidat())
        m_fenetre.RenommerDernierCandidat(titre);
}

void EnvListe::cvx_MemoriseTitre(const QString& cle, const QString& titre)
{
    m_fenetre.AjouterCandidat(cle, titre);
}

void EnvListe::cvx_MemoriseValeur(const QString& champ, const QString& valeur)
{
    const char* colonne = colonneDe(champ);
    if (!colonne) {
        cvx_DebugMsg(QStringLiteral("cvx_MemoriseValeur - ") +
                         Commun::LibelleDynamique(QStringLiteral("Field '%1' unknown or not managed"), champ),
                     2);
        return;
    }
    const QString nomColonne = QLatin1String(colonne);
    if (nomColonne == u"Duree")
        m_fenetre.tempRecord().SetValue(nomColonne, entierEnTete(valeur));
    else
        m_fenetre.tempRecord().SetValue(nomColonne, valeur);
}

QString EnvListe::cvx_Valeur(const QString& champ) const
{
    if (const char* colonne = colonneDe(champ)) {
        const QVariant v = m_fenetre.tempRecord().GetValue(QLatin1String(colonne));
        QString texte = v.toString();
        if (qstrcmp(colonne, "Acteurs") == 0 || qstrcmp(colonne, "Realisateurs") == 0)
            texte.replace(u'\n', u'\r');
        return texte;
    }
    if (champ.compare(u"InclureRoles", Qt::CaseInsensitive) == 0)
        return cvx_InclureRoles ? QStringLiteral("OUI") : QStringLiteral("NON");
    if (champ.compare(u"InclureNotes", Qt::CaseInsensitive) == 0)
        return cvx_InclureNotes ? QStringLiteral("OUI") : QStringLiteral("NON");
    if (champ.compare(u"RadioBouton", Qt::CaseInsensitive) == 0)
        return cvx_Radio;
    cvx_DebugMsg(QStringLiteral("cvx_Valeur - ") +
                     Commun::LibelleDynamique(QStringLiteral("Field '%1' unknown or not managed"), champ),
                 2);
    return {};
}

QString EnvListe::cvx_MotsCles() const
{
    return m_fenetre.MotsCles();
}

qint64 EnvListe::cvx_NombreLignes() const
{
    return m_fenetre.NombreLignesPage();
}

QString EnvListe::cvx_ParametreDetail() const
{
    return m_fenetre.ParamDetail();
}

QString EnvListe::cvx_ValeurLigne(qint64 numero) const
{
    const qint64 nombre = m_fenetre.NombreLignesPage();
    if (numero < 1 || numero > nombre) {
        cvx_DebugMsg(
            QStringLiteral("cvx_ValeurLigne - ") +
                Commun::LibelleDynamique(QStringLiteral("Index %1 out of bounds (1-%2)"), n(numero), n(nombre)),
            2);
        return {};
    }
    return m_fenetre.LignePage(static_cast<qsizetype>(numero - 1));
}

qint64 EnvListe::rechercheJusquA(const QString& texte, qint64 premiere, qint64 derniere, bool exact) const
{
    for (qint64 k = premiere; k <= derniere; ++k) {
        if (correspond(m_fenetre.LignePage(static_cast<qsizetype>(k - 1)), texte, exact))
            return k;
    }
    return -1;
}

qint64 EnvListe::cvx_Recherche(const QString& texte, qint64 premiere, bool exact)
{
    const qint64 nombre = m_fenetre.NombreLignesPage();
    if (premiere < 1 || premiere > nombre) {
        cvx_DebugMsg(
            QStringLiteral("cvx_Recherche - ") +
                Commun::LibelleDynamique(QStringLiteral("Index %1 out of bounds (1-%2)"), n(premiere), n(nombre)),
            2);
        cvx_IndexRecherche = -1;
        return -1;
    }
    cvx_IndexRecherche = rechercheJusquA(texte, premiere, nombre, exact);
    return cvx_IndexRecherche;
}

qint64 EnvListe::cvx_Recherche(const QString& texte, qint64 premiere, qint64 derniere, bool exact)
{
    const qint64 nombre = m_fenetre.NombreLignesPage();
    qint64 resultat = -1;
    QString rapport;
    if (premiere < 1 || premiere > nombre)
        rapport =
            Commun::LibelleDynamique(QStringLiteral("Start index %1 out of bounds (1-%2)"), n(premiere), n(nombre));
    else if (derniere < 1 || derniere > nombre)
        rapport = Commun::LibelleDynamique(QStringLiteral("End index %1 out of bounds (1-%2)"), n(derniere), n(nombre));
    else if (derniere < premiere)
        rapport = Commun::LibelleDynamique(QStringLiteral("End index (%1) is lower than start index (%2)"), n(derniere),
                                           n(premiere));
    else
        resultat = rechercheJusquA(texte, premiere, derniere, exact);
    if (!rapport.isEmpty())
        cvx_DebugMsg(QStringLiteral("cvx_Recherche - ") + rapport, 2);
    cvx_IndexRecherche = resultat;
    return resultat;
}

qint64 EnvListe::cvx_Recherche(const QString& texte, qint64 premiere, const QString& arret, bool exact)
{
    const qint64 nombre = m_fenetre.NombreLignesPage();
    if (premiere < 1 || premiere > nombre) {
        cvx_DebugMsg(
            QStringLiteral("cvx_Recherche - ") +
                Commun::LibelleDynamique(QStringLiteral("Index %1 out of bounds (1-%2)"), n(premiere), n(nombre)),
            2);
        cvx_IndexRecherche = -1;
        return -1;
    }
    const qint64 ligneArret = cvx_Recherche(arret, premiere, exact);
    if (ligneArret == -1) {
        cvx_DebugMsg(QStringLiteral("cvx_Recherche - ") +
                         Commun::LibelleDynamique(QStringLiteral("%1 not found from line %2"), arret, n(premiere)),
                     2);
        cvx_IndexRecherche = -1;
        return -1;
    }
    cvx_IndexRecherche = rechercheJusquA(texte, premiere, ligneArret, exact);
    return cvx_IndexRecherche;
}

void EnvListe::cvx_RequeteDetail(const QString& methode, const QString& url)
{
    m_fenetre.ParamDetail().clear();
    m_fenetre.SocketOrCache(methode, url, ScriptRecherche::SocketType::Detail);
}

void EnvListe::cvx_RequeteDetailSuite(const QString& methode, const QString& url, const QString& parametre)
{
    m_fenetre.ParamDetail() = parametre;
    m_fenetre.ViderLignesPage();
    m_fenetre.SocketOrCache(methode, url, ScriptRecherche::SocketType::Detail);
}

void EnvListe::cvx_RequeteImage(const QString& methode, const QString& url)
{
    m_fenetre.MontrerProgressionImage();
    m_fenetre.SocketOrCache(methode, url, ScriptRecherche::SocketType::Image);
}

void EnvListe::cvx_RequeteListe(const QString& methode, const QString& url)
{
    m_fenetre.SocketOrCache(methode, url, ScriptRecherche::SocketType::Liste);
}

void EnvListe::cvx_RequetePageSuivanteListe(const QString& methode, const QString& url, const QString& page)
{
    // "2.9" is page 2: the number read, cut toward zero
    bool ok = false;
    const double valeur = page.trimmed().toDouble(&ok);
    qint64 numero = 0;
    if (ok && std::isfinite(valeur) && std::fabs(valeur) < 9e18)
        numero = static_cast<qint64>(valeur);
    m_fenetre.NumeroPage() = numero;
    m_fenetre.RechercheListeEnCours(true);
    m_fenetre.ViderLignesPage();
    m_fenetre.SocketOrCache(methode, url, ScriptRecherche::SocketType::Liste);
}

QString EnvListe::cvx_SansAccent(const QString& texte) const
{
    return m_fenetre.RemoveAccents(texte);
}
