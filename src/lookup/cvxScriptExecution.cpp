/*
 * Runs one script source on an engine it borrows, collecting the outcome through two temporary
 * callbacks that write into the result.
 */
#include "cvxScriptExecution.h"

#include "EnvListe.h"
#include "cvxScriptEngine.h"

cvxScriptExecution cvxScriptExecution::Executer(cvxScriptEngine& moteur, EnvListe& contexte, const QString& source)
{
    cvxScriptExecution resultat;
    // Tested before the callbacks are set: otherwise a refused call would replace, then clear, the
    // handlers of the run in progress.
    if (moteur.isRunning()) {
        resultat.issue = Issue::DejaEnCours;
        return resultat;
    }
    moteur.compilerError = [&resultat](const cvxScriptEngine::CompileError& e) {
        resultat.ligneErreur = e.line;
        resultat.codeErreur = e.code;
        return false; // the first error is the one reported
    };
    moteur.runtimeError = [&resultat](const cvxScriptEngine::RuntimeError& e) {
        resultat.erreurExecution = e.message;
    };
    try {
        moteur.setHost(&contexte.host());
        moteur.setSource(source);
        if (!moteur.Precompile(1))
            resultat.issue = Issue::ErreurCompilation;
        else
            moteur.Run();
    } catch (const cvxScriptAlreadyRunning&) {
        resultat.issue = Issue::DejaEnCours;
    }
    // The callbacks hold a reference to the local result, so they must be gone before it is
    // returned.
    moteur.compilerError = {};
    moteur.runtimeError = {};
    return resultat;
}
