/*
 * Times the script engine on page-analysis code: each iteration sets a Basic-like source, compiles
 * it and runs it over a page held in memory, which it reads through three host functions. The
 * engine is given a pointer to the host, and the host's lambdas refer to the benchmark's locals,
 * so these are declared before the engine and outlive it.
 */
#include "cvxScriptEngine.h"

#include <QStringList>

#include <benchmark/benchmark.h>

// A list-analysis shaped source over a decoded page of n lines: search, read, cut and store a
// candidate every few lines.
static void BM_ScriptPageAnalysis(benchmark::State& state)
{
    using T = cvxScriptType;
    using V = cvxScriptValue;
    const qsizetype n = state.range(0);
    QStringList lignes;
    // Every third line is a link and the others are titles: for n = 1,000, k = 0, 3, ... 999 gives
    // 334 links.
    for (qsizetype k = 0; k < n; ++k)
        lignes << (k % 3 == 0 ? QStringLiteral("<a href=\"/film?id=%1\">").arg(k)
                              : QStringLiteral("Titre numéro %1").arg(k));
    qsizetype trouves = 0;
    cvxScriptHost host;
    host.methods = {
        {QStringLiteral("cvx_NombreLignes"),
         {},
         T::Integer,
         [&](const auto&) {
             return V::integer(lignes.size());
         }},
        {QStringLiteral("cvx_ValeurLigne"),
         {T::Integer},
         T::String,
         [&](const std::vector<V>& a) {
             return V::string(a[0].i >= 1 && a[0].i <= lignes.size() ? lignes[a[0].i - 1] : QString());
         }},
        {QStringLiteral("cvx_MemoriseTitre"),
         {T::String, T::String},
         T::Nothing,
         [&](const auto&) {
             ++trouves;
             return V();
         }},
    };
    // The source separates its lines with \r. For film 3 the inner NthField leaves what follows
    // id=, and the outer one cuts that at the quote, giving 3.
    const QString source = QStringLiteral("Dim i As Integer\rDim ligne, cle As String\rFor i = 1 To cvx_NombreLignes\r"
                                          "ligne = cvx_ValeurLigne(i)\rIf InStr(ligne, \"<a href=\") > 0 Then\r"
                                          "cle = NthField(NthField(ligne, \"id=\", 2), \"\"\"\", 1)\r"
                                          "cvx_MemoriseTitre cle, Trim(cvx_ValeurLigne(i + 1))\rEnd If\rNext");
    cvxScriptEngine engine;
    engine.setHost(&host);
    for (auto _ : state) {
        engine.setSource(source);
        if (!engine.Precompile(1))
            state.SkipWithError("does not compile");
        engine.Run();
    }
    benchmark::DoNotOptimize(trouves);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ScriptPageAnalysis)->Arg(1'000)->Arg(50'000);

BENCHMARK_MAIN();
