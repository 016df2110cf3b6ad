#pragma once

#include <QString>

#include <optional>

class cvxScriptEngine;
class EnvListe;

// How one run of a search-script source ended: the procedure is the same for the four sources.
// The window turns it into its alerts and status texts.
struct cvxScriptExecution
{
    enum class Issue
    {
        Executee,          // compiled and ran (a runtime error may have ended it)
        ErreurCompilation, // did not compile: nothing ran
        DejaEnCours        // refused: a source was running already
    };
    Issue issue = Issue::Executee;
    int ligneErreur = 0; // first compile error
    int codeErreur = 0;
    std::optional<QString> erreurExecution; // the runtime error's message

    // Gives the engine the source and the context's table, compiles it (stopping at the first
    // error) and runs it when it compiled.
    [[nodiscard]] static cvxScriptExecution Executer(cvxScriptEngine& moteur, EnvListe& contexte,
                                                     const QString& source);
};
