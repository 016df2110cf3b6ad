/*
 * Applies the parsed answer of each built-in source to the lookup session and sums up the result
 * for the caller. Each public function runs one parser, then passes the reading to applyList or
 * applyDetail, which change the shared state: candidates, internet record and review check boxes.
 * Whatever was read before a failure is applied too, so a caller has to look at failure before it
 * relies on the counts.
 */
#include "cvxSourceReaders.h"

#include "cvxDvdfrParser.h"
#include "cvxMovieCoversParser.h"
#include "cvxPageDecoder.h"
#include "cvxTexts.h"
#include "cvxTmdbParser.h"

namespace cvxSourceReaders {

namespace {

ListOutcome applyList(cvxLookupSession& session, const cvxListReading& reading)
{
    // Rows go behind those already held, and titres is the size of the whole list: 20 rows held
    // and 5 read give 25.
    session.candidats.append(reading.rows);
    ListOutcome outcome;
    outcome.titres = session.candidats.size();
    outcome.failure = reading.failure;
    return outcome;
}

DetailOutcome applyDetail(cvxLookupSession& session, const cvxDetailReading& reading)
{
    session.tempRecord = reading.record;
    for (const QString& champ : reading.uncheckedFields) {
        // A field without a review row is skipped here, yet it stays in decoches.
        const qsizetype row = session.IndexChamp(champ);
        if (row >= 0 && row < session.revue.size()) {
            session.revue[row].coche = false;
        }
    }
    DetailOutcome outcome;
    outcome.failure = reading.failure;
    outcome.images = reading.pictureRequests;
    outcome.decoches = reading.uncheckedFields;
    outcome.erreursService = reading.serviceErrors;
    // A reading flagged webPage leaves both flags false without any failure, so an empty failure
    // alone does not mean that the review gets filled.
    outcome.remplirDetail = !reading.failure && !reading.webPage;
    outcome.finAnalyse = outcome.remplirDetail;
    return outcome;
}

} // namespace

ListOutcome AnalyseDVDfrList(cvxLookupSession& session, const QByteArray& answer)
{
    return applyList(session, cvxDvdfrParser::ReadList(answer));
}

ListOutcome AnalyseTMdbList(cvxLookupSession& session, const QByteArray& answer)
{
    return applyList(session, cvxTmdbParser::ReadList(answer));
}

ListOutcome AnalyseMovieCoversList(cvxLookupSession& session, const QString& file, const QString& motsCles)
{
    // Emptied before the scan, so titres counts this scan alone and a failed one leaves no older
    // rows behind.
    session.candidats.clear();
    const cvxListReading reading =
        cvxMovieCoversParser::ScanFile(file, cvxMovieCoversParser::Keywords(motsCles, &cvxPageDecoder::RemoveAccents));
    ListOutcome outcome = applyList(session, reading);
    outcome.lignesLues = reading.linesRead;
    return outcome;
}

DetailOutcome AnalyseDVDfrDetail(cvxLookupSession& session, const QByteArray& answer)
{
    const QString voixEnVO = cvxTexts::lookup("lsRechercheInternet.kVoixEnVO", "Original voices");
    return applyDetail(session, cvxDvdfrParser::ReadDetail(answer, {voixEnVO, &cvxPageDecoder::TransformeAccents}));
}

DetailOutcome AnalyseTMdbDetail(cvxLookupSession& session, const QByteArray& answer, const DetailSettings& settings)
{
    const cvxDetailReading reading = cvxTmdbParser::ReadDetail(
        answer, {settings.roles, settings.langueInterface, settings.urlImagesTMDb, settings.urlVideo});
    // The poster choice is that of this reading, also the part listed before a failure.
    session.listeURLAffiches = reading.listeURLAffiches;
    session.listeTypesAffiches = reading.listeTypesAffiches;
    session.indiceImageXBMC = 0;
    DetailOutcome outcome = applyDetail(session, reading);
    // After a failure the count is 0 although the session lists may hold the pictures read so far.
    outcome.affiches = reading.failure ? 0 : reading.listeURLAffiches.size();
    return outcome;
}

DetailOutcome AnalyseMovieCoversDetail(cvxLookupSession& session, const QByteArray& answer,
                                       const std::optional<QString>& selectedCandidate, const DetailSettings& settings)
{
    QString base = settings.urlMovieCovers;
    if (!base.endsWith(QLatin1Char('/'))) {
        base += QLatin1Char('/');
    }
    return applyDetail(session, cvxMovieCoversParser::ReadDetail(answer, selectedCandidate, base));
}

} // namespace cvxSourceReaders
