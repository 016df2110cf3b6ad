// A cover redrawn at the preview scale, as every option change does, and the full 300-dpi sheet a
// print draws, for a film with a poster and long texts.
#include "cvxCoverDrawing.h"
#include "cvxDBRecord.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

// The drawing holds a pointer to the film beside it, so an object must stay where it was built: a
// copy's drawing would still point at the first one's film.
struct Couverture
{
    cvxDBRecord film;
    cvxCoverDrawing dessin;

    Couverture(cvxCoverFormat format, double echelle)
    {
        film.Affiche = QImage(1000, 1500, QImage::Format_RGB32);
        film.Affiche.fill(Qt::darkBlue);
        film.Genre = QStringLiteral("Action/Aventure - Science-fiction");
        film.Synopsis = QStringLiteral("Un long resume du film, repete pour remplir le dos. ").repeated(30);
        film.Acteurs = QStringLiteral("Acteur Un\rActrice Deux\rActeur Trois").repeated(5);
        film.Reference = QStringLiteral("REF-12345");
        // Set before InitialiseJaquette(), as are the scale, the options and the logos, so that
        // the preparation finds them all in place.
        dessin.film = &film;
        dessin.Echelle = echelle;
        dessin.options.format_jaquette = format;
        dessin.options.titre = QStringLiteral("Un titre de film assez long pour etre reduit");
        dessin.options.titreVO = QStringLiteral("A rather long original title");
        dessin.options.tranche_reference = true;
        // Fills the four places of the black logos with plain pictures, so the benchmark needs no
        // logo files.
        for (std::size_t i = 0; i < 4; ++i) {
            dessin.logos.noir[i] = QImage(300, 120, QImage::Format_RGB32);
            dessin.logos.noir[i].fill(Qt::black);
        }
        (void)dessin.InitialiseJaquette();
    }
};

void BM_RedessinApercu(benchmark::State& state)
{
    // The argument carries the cover format as a number, turned back into the enum here. Building
    // the film and the drawing stays outside the loop and isn't timed.
    Couverture c(cvxCoverFormat(state.range(0)), 2.4);
    for (auto _ : state) {
        c.dessin.DessineJaquette();
        benchmark::DoNotOptimize(c.dessin.jaquette_prevue.constBits());
    }
}
BENCHMARK(BM_RedessinApercu)
    ->Arg(int(cvxCoverFormat::DVD))
    ->Arg(int(cvxCoverFormat::CDStandard))
    ->Unit(benchmark::kMillisecond);

void BM_FeuilleImpression(benchmark::State& state)
{
    Couverture c(cvxCoverFormat::DVD, 2.4);
    // The sheet is drawn anew at each pass; taking its bits keeps the compiler from dropping the
    // work.
    for (auto _ : state)
        benchmark::DoNotOptimize(c.dessin.FeuilleImpression().constBits());
}
BENCHMARK(BM_FeuilleImpression)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform when the application object is built, so this has to come first. A
    // platform set by the caller is kept; otherwise "offscreen" lets the run do without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
