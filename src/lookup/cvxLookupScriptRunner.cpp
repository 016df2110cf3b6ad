#include "cvxLookupScriptRunner.h"

#include "CommunTextes.h"
#include "cvxLookupSession.h"
#include "cvxPageDecoder.h"
#include "cvxScriptExecution.h"
#include "cvxTexts.h"

#include <QTextCodec>

namespace {

QString texte(const char* cle, const char* anglais)
{
    return cvxTexts::lookup(cle, anglais);
}

QString kErreurLancementScript()
{
    return texte("lsRechercheInternet.kErreurLancementScript", "Error running script");
}

QString kScriptEnCours()
{
    return texte("lsRechercheInternet.kScriptEnCours", "The script is already running...");
}

} // namespace

cvxLookupScriptRunner::cvxLookupScriptRunner(cvxLookupSession& session, cvxLookupRequests& requetes)
    : m_session(session)
    , m_requetes(requetes)
    , m_contexte(std::make_shared<EnvListe>(static_cast<EnvListe::Fenetre&>(*this)))
{
    m_session.ListeTitres = m_contexte;
}

cvxLookupScriptRunner::~cvxLookupScriptRunner()
{
    if (m_session.ListeTitres == m_contexte)
        m_session.ListeTitres.reset();
}

cvxLookupScripts cvxLookupScriptRunner::hooks()
{
    cvxLookupScripts h;
    h.requeteListe = [this](const QString& fichier) {
        return requeteListe(fichier);
    };
    h.requeteDetail = [this](const QString& cle) {
        return requeteDetail(cle);
    };
    return h;
}

cvxLookupReaders::Reader cvxLookupScriptRunner::lecteurListe()
{
    return [this](const QByteArray& reponse, cvxLookupSession&) {
        return analyse(reponse, true);
    };
}

cvxLookupReaders::Reader cvxLookupScriptRunner::lecteurDetail()
{
    return [this](const QByteArray& reponse, cvxLookupSession&) {
        return analyse(reponse, false);
    };
}

void cvxLookupScriptRunner::prendreChoix()
{
    const Choix c = choix ? choix() : Choix{};
    m_contexte->cvx_InclureRoles = c.inclureRoles;
    m_contexte->cvx_InclureNotes = c.inclureNotes;
    m_contexte->cvx_Radio = c.radio;
}

bool cvxLookupScriptRunner::executer(int numero, cvxError& refus)
{
    // The page encoding is the requests' (a list search sets it back to UTF-8); the script may change it.
    m_contexte->Encodage = m_requetes.Encodage;
    const cvxScriptExecution r =
        cvxScriptExecution::Executer(m_moteur, *m_contexte, m_session.lesScripts[static_cast<size_t>(numero)]);
    m_requetes.Encodage = m_contexte->Encodage;
    switch (r.issue) {
    case cvxScriptExecution::Issue::DejaEnCours:
        refus = cvxError{0, kErreurLancementScript(), {}, kScriptEnCours()};
        return true;
    case cvxScriptExecution::Issue::ErreurCompilation:
        if (alerte) {
            alerte(Commun::LibelleDynamique(
                texte("lsRechercheInternet.kErreurScriptLigne", "Line %1 : Script error %2"),
                QString::number(r.ligneErreur), phraseErreur ? phraseErreur(r.codeErreur) : QString()));
        }
        return false;
    case cvxScriptExecution::Issue::Executee:
        break;
    }
    if (r.erreurExecution && alerte) {
        // no line number: the text reads "in line  : " and the message
        alerte(Commun::LibelleDynamique(
            texte("lsRechercheInternet.kErreurRuntimeScriptLigne", "Script runtime error in line %1"),
            QStringLiteral(" : ") + *r.erreurExecution));
    }
    return true;
}

cvxScriptRun cvxLookupScriptRunner::requeteListe(const QString& fichier)
{
    ScriptRecherche script;
    script.LireScript(fichier);
    m_session.lesScripts = script.Script;
    m_session.versionMini = script.VersionMini;
    if (versionCompatible && !versionCompatible(m_session.versionMini))
        return {cvxScriptRun::Issue::Arretee, cvxError{}};
    prendreChoix();
    cvxError refus;
    const bool compile = executer(0, refus);
    if (refus)
        return {cvxScriptRun::Issue::Arretee, refus};
    return {compile ? cvxScriptRun::Issue::Executee : cvxScriptRun::Issue::CompilationEchouee, cvxError{}};
}

cvxScriptRun cvxLookupScriptRunner::requeteDetail(const QString& cle)
{
    m_contexte->cvx_IdentifiantDetail = cle;
    prendreChoix();
    cvxError refus;
    const bool compile = executer(2, refus);
    if (refus)
        return {cvxScriptRun::Issue::Arretee, refus};
    return {compile ? cvxScriptRun::Issue::Executee : cvxScriptRun::Issue::CompilationEchouee, cvxError{}};
}

cvxError cvxLookupScriptRunner::analyse(const QByteArray& reponse, bool liste)
{
    const QString lancement = texte("lsRechercheInternet.kLancementScript", "Launching analyse");
    if (liste)
        emit m_requetes.etatListe(lancement);
    else
        emit m_requetes.etat(lancement);
    QTextCodec* codec = cvxPageDecoder::LocateEncoding(m_requetes.Encodage);
    m_requetes.DecodePageHTML(cvxPageDecoder::TransformeAccents(codec->toUnicode(reponse)));

    cvxError refus;
    const bool compile = executer(liste ? 1 : 3, refus);
    if (refus)
        return refus;
    if (liste) {
        emit m_requetes.etatListe(
            compile ? Commun::LibelleDynamique(texte("lsRechercheInternet.kTitresTrouves", "%1 title(s) found"),
                                               QString::number(m_session.candidats.size()))
                    : kErreurLancementScript());
        return cvxError{};
    }
    if (!compile) {
        emit m_requetes.etat(kErreurLancementScript());
        return cvxError{};
    }
    emit m_requetes.etat(texte("lsRechercheInternet.kFinAnalyse", "End of analysis."));
    m_requetes.RemplirDetail();
    return cvxError{};
}

void cvxLookupScriptRunner::SocketOrCache(const QString& methode, const QString& url, ScriptRecherche::SocketType type)
{
    m_requetes.SocketOrCache(methode, url, type);
}

void cvxLookupScriptRunner::SetHeader(ScriptRecherche::SocketType type, const QString& nom, const QString& valeur)
{
    XFHTTPSocket* socket =
        type == ScriptRecherche::SocketType::Liste ? m_requetes.ZekoSocketListe : m_requetes.ZekoSocketDetail;
    socket->SetRequestHeader(nom, valeur);
}

QString cvxLookupScriptRunner::MotsCles() const
{
    return motsCles ? motsCles() : QString();
}

void cvxLookupScriptRunner::RechercheListeEnCours(bool enCours)
{
    emit m_requetes.rechercheListeEnCours(enCours);
}

void cvxLookupScriptRunner::MontrerProgressionImage()
{
    emit m_requetes.progressionImage(0, 0);
}

void cvxLookupScriptRunner::AfficheMessage(const QString& message)
{
    if (alerte)
        alerte(message);
}

QString cvxLookupScriptRunner::RemoveAccents(const QString& t) const
{
    return cvxPageDecoder::RemoveAccents(t);
}

void cvxLookupScriptRunner::AjouterCandidat(const QString& cle, const QString& titre)
{
    m_session.candidats.append({cle, titre});
}

bool cvxLookupScriptRunner::AUnCandidat() const
{
    return !m_session.candidats.isEmpty();
}

QString cvxLookupScriptRunner::TitreDernierCandidat() const
{
    return m_session.candidats.last().titre;
}

void cvxLookupScriptRunner::RenommerDernierCandidat(const QString& titre)
{
    m_session.candidats.last().titre = titre;
}

qsizetype cvxLookupScriptRunner::NombreLignesPage() const
{
    return m_requetes.LBDecode.size();
}

QString cvxLookupScriptRunner::LignePage(qsizetype index) const
{
    return m_requetes.LBDecode.at(index).texte;
}

void cvxLookupScriptRunner::ViderLignesPage()
{
    m_requetes.LBDecode.clear();
}

cvxDBRecord& cvxLookupScriptRunner::tempRecord()
{
    if (!m_session.tempRecord)
        throw cvxScriptHostError(QStringLiteral("The lookup has no internet record."));
    return *m_session.tempRecord;
}

QString& cvxLookupScriptRunner::ParamDetail()
{
    return m_session.ParamDetail;
}

qint64& cvxLookupScriptRunner::NumeroPage()
{
    return m_session.NumeroPage;
}
