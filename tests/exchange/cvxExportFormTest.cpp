/*
 * Checks the export form's rules as plain functions, with no window: one turns the ticked boxes
 * into the controls to enable, the other finds the first output whose name can't be used. Both
 * tests are tables, so a new rule means a new row.
 */
#include "cvxExportForm.h"

#include <gtest/gtest.h>

using namespace cvxExportForm;

// The title box follows the loans box, not the films one; the size fields need both the posters
// and the size box; Export needs films, loans or posters. A size box ticked alone enables nothing.
TEST(cvxExportForm, EachBoxEnablesItsOwnControls)
{
    const struct
    {
        const char* what;
        Boxes boxes;
        // films name, loans name, include title, posters folder, size box, size fields, Export
        bool expected[7];
    } cases[] = {
        {"nothing ticked", {}, {false, false, false, false, false, false, false}},
        {"films", {true, false, false, false}, {true, false, false, false, false, false, true}},
        {"loans", {false, true, false, false}, {false, true, true, false, false, false, true}},
        {"posters", {false, false, true, false}, {false, false, false, true, true, false, true}},
        {"posters at a maximum size", {false, false, true, true}, {false, false, false, true, true, true, true}},
        {"size box left ticked without posters",
         {false, false, false, true},
         {false, false, false, false, false, false, false}},
        {"all", {true, true, true, true}, {true, true, true, true, true, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Enabling e = Enable(c.boxes);
        // Listed in the order of the expected array, as the two are compared by position only.
        const bool got[7] = {e.nomFichierFilms,        e.nomFichierEmprunts, e.inclureNomFilm, e.sousDossierAffiches,
                             e.redimensionnerAffiches, e.tailleMax,          e.exporter};
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(got[i], c.expected[i]) << "control " << i;
    }
}

// Names are checked in output order and the first failure wins: with ok, a/b and an empty poster
// folder the answer is Emprunts, not Affiches. Unticked outputs are skipped, whatever their text.
TEST(cvxExportForm, FirstTickedOutputWithAnUnusableNameIsRefused)
{
    const struct
    {
        const char* what;
        std::array<Name, 3> names;
        int output; // -1: all pass
        const char* message;
    } cases[] = {
        {"all fine", {{{true, "f.XML"}, {true, "l.XML"}, {true, "Posters"}}}, -1, ""},
        {"bad names of unticked outputs don't count", {{{false, "a:b"}, {false, ""}, {true, "P"}}}, -1, ""},
        {"blanks are a name", {{{true, "   "}, {false, ""}, {false, ""}}}, -1, ""},
        {"empty films name", {{{true, ""}, {true, ""}, {true, "P"}}}, Films, "File name is required"},
        {"refused before empty", {{{true, "ok"}, {true, "a/b"}, {true, ""}}}, Emprunts, "Filemame ‘a/b’ is incorrect"},
        {"empty posters folder", {{{true, "ok"}, {false, ""}, {true, ""}}}, Affiches, "Poster folder name is required"},
        {"a lone dash", {{{true, "-"}, {false, ""}, {false, ""}}}, Films, "Filemame ‘-’ is incorrect"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<Refusal> r = CheckNames(c.names);
        if (c.output < 0) {
            // gtest evaluates the streamed text only when the check fails, so r isn't read while
            // empty.
            EXPECT_FALSE(r.has_value()) << r->error.message.toStdString();
            continue;
        }
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(int(r->output), c.output);
        EXPECT_TRUE(r->error.title.isEmpty()) << "shown in a message box";
        // Some messages hold curly quotes, so the bytes are read as UTF-8.
        EXPECT_EQ(r->error.message, QString::fromUtf8(c.message));
    }
}
