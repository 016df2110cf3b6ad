/*
 * Runs short scripts through the script engine against a small host and checks what comes back:
 * compile errors, written lines or a runtime error. runScript is the common path: it makes a fresh
 * host and engine, hooks the two error handlers, sets the source, compiles it, runs it only if
 * that succeeded, and hands back an Outcome. Three tables of cases feed the parametrised tests
 * through it. The tests that must go on after an error, or act on the engine while a script is
 * running, set up host and engine themselves. There the host's Ping method is the way back into
 * the test's own code in the middle of a run.
 */
#include "cvxScriptEngine.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <optional>

namespace {

using T = cvxScriptType;
using V = cvxScriptValue;

// A small host: what the script writes goes to a list; three overloads share one name as the
// page-search functions of the lookup do.
struct TestHost
{
    // Grows in the order of the script's calls, so comparing it also checks the order of
    // execution.
    QStringList output;
    // Backs the script property Compteur. It starts at 0, so "Compteur = Compteur + 5" must read
    // back as 5, which shows that both getter and setter were used.
    qint64 compteur = 0;
    // The functions stored here capture this, so a TestHost has to stay where it was built: a
    // copy's table would still write to the first object's output. The engine is given a pointer
    // to it, so the host must also last as long as the runs.
    cvxScriptHost table;
    // Called by the script's Ping while Run() is still on the stack. Left empty, Ping does
    // nothing.
    std::function<void()> onPing;

    TestHost()
    {
        // An entry gives the name, the parameter types, the result type and the function to call.
        // Entries with the same name are overloads, told apart by their parameter types alone.
        table.methods = {
            {QStringLiteral("Ecrire"),
             {T::String},
             T::Nothing,
             [this](const std::vector<V>& a) {
                 // The argument is read without a check of count or type. That rests on the engine
                 // refusing a call that fits no overload at compile time, as the cases with codes
                 // 6, 7 and 9 expect.
                 output << a[0].s;
                 return V();
             }},
            {QStringLiteral("Ecrire"),
             {T::Integer},
             T::Nothing,
             [this](const std::vector<V>& a) {
                 // The "I:" prefix shows which overload was chosen: Ecrire 3 gives "I:3" while
                 // Ecrire "3" would give "3". Expected outputs below depend on it.
                 output << QStringLiteral("I:%1").arg(a[0].i);
                 return V();
             }},
            {QStringLiteral("Somme"),
             {T::Integer, T::Integer},
             T::Integer,
             [](const std::vector<V>& a) {
                 return V::integer(a[0].i + a[1].i);
             }},
            {QStringLiteral("Forme"),
             {T::String, T::Integer, T::Boolean},
             T::Integer,
             [](const std::vector<V>&) {
                 // The three Forme functions ignore their arguments and return 1, 2 or 3, so the
                 // number a script writes names the overload that was picked.
                 return V::integer(1);
             }},
            {QStringLiteral("Forme"),
             {T::String, T::Integer, T::Integer, T::Boolean},
             T::Integer,
             [](const std::vector<V>&) {
                 return V::integer(2);
             }},
            {QStringLiteral("Forme"),
             {T::String, T::Integer, T::String, T::Boolean},
             T::Integer,
             [](const std::vector<V>&) {
                 return V::integer(3);
             }},
            {QStringLiteral("Echoue"),
             {},
             T::Nothing,
             [](const std::vector<V>&) -> V {
                 // A host function reports failure by throwing. The run is expected to end with
                 // this text as the runtime error's message, at the line of the call.
                 throw cvxScriptHostError(QStringLiteral("host said no"));
             }},
            {QStringLiteral("Ping"),
             {},
             T::Nothing,
             [this](const std::vector<V>&) {
                 if (onPing)
                     onPing();
                 return V();
             }},
        };
        // An entry gives the name, the type, the getter and the setter. Nom has an empty setter,
        // which makes it read-only: assigning to it is expected to be compile error 70.
        table.properties = {
            {QStringLiteral("Compteur"), T::Integer, [this] { return V::integer(compteur); },
             [this](const V& v) {
                 compteur = v.i;
             }},
            {QStringLiteral("Nom"), T::String, [] { return V::string(QStringLiteral("hôte")); }, {}},
        };
    }
};

// Holds copies, so it can be examined after the host and engine of runScript are gone. An empty
// runtime means that no runtime error was reported.
struct Outcome
{
    std::vector<cvxScriptEngine::CompileError> compileErrors;
    std::optional<cvxScriptEngine::RuntimeError> runtime;
    QStringList output;
};

Outcome runScript(const QString& source, const cvxScriptEngine::Limits& limits = {})
{
    // Declared before the engine, so it is destroyed after it and the engine's pointer to the
    // table stays good throughout.
    TestHost host;
    cvxScriptEngine engine;
    engine.setLimits(limits);
    engine.setHost(&host.table);
    Outcome out;
    // Returning false asks the compiler to stop at this error, which is why the tests can expect
    // exactly one entry however many faults a source has.
    engine.compilerError = [&](const cvxScriptEngine::CompileError& e) {
        out.compileErrors.push_back(e);
        return false;
    };
    engine.runtimeError = [&](const cvxScriptEngine::RuntimeError& e) {
        out.runtime = e;
    };
    engine.setSource(source);
    if (engine.Precompile(1))
        engine.Run();
    out.output = host.output;
    return out;
}

struct CompileCase
{
    const char* source;
    int line;
    int code;
};

class ScriptCompileErrors : public ::testing::TestWithParam<CompileCase>
{
};

TEST_P(ScriptCompileErrors, FirstErrorHasItsLineAndCode)
{
    const CompileCase& c = GetParam();
    const Outcome out = runScript(QString::fromUtf8(c.source));
    // An ASSERT, not an EXPECT: with an empty list the test must end here, before element 0 is
    // read.
    ASSERT_EQ(out.compileErrors.size(), 1u) << c.source;
    EXPECT_EQ(out.compileErrors[0].line, c.line) << c.source;
    EXPECT_EQ(out.compileErrors[0].code, c.code) << c.source;
    EXPECT_TRUE(out.output.isEmpty()) << "a source that does not compile must not run";
}

// Codes: 1 syntax, 2 type mismatch, 5 nesting, 6/7/9 parameters, 10 assignment, 11 undefined,
// 12 operator, 13 logic, 16 not an array, 22 duplicate, 24 ambiguous, 31 ignored result,
// 34 return value from a sub, 47 Next, 62 reserved, 67 no value, 68 end quote, 70 read-only,
// 72 If condition, 86 Then, 90 Case after Else, 95-100 missing ends, 101/102 parentheses,
// 103 Continue, 104 Exit, 115 constant, 147 ElseIf, 157 For, 158 While.
INSTANTIATE_TEST_SUITE_P(
    Table, ScriptCompileErrors,
    ::testing::Values(
        CompileCase{"Dim a As String\nx = 1", 2, 11}, CompileCase{"Ecrire \"a\"\r\nEcrire y", 2, 11},
        CompileCase{"If True Then\nEcrire \"x\"", 1, 95}, CompileCase{"Dim s As String\n\ns = \"abc", 3, 68},
        CompileCase{"Dim s As String\ns = 5", 2, 10}, CompileCase{"Dim i As Integer\nIf i Then\nEnd If", 2, 2},
        CompileCase{"If True\nEnd If", 1, 86}, CompileCase{"If Then\nEnd If", 1, 72},
        CompileCase{"If False Then\nElseIf Then\nEnd If", 2, 147},
        CompileCase{"Dim i, j As Integer\nFor i = 1 To 2\nNext j", 3, 47},
        CompileCase{"Dim i As Integer\nFor i = 1 To 3\nEcrire i", 2, 97},
        CompileCase{"Dim i As Integer\nFor i =\nNext", 2, 157}, CompileCase{"While True\nEcrire \"x\"", 1, 98},
        CompileCase{"While\nWend", 1, 158}, CompileCase{"Do\nEcrire \"x\"", 1, 100},
        CompileCase{"Select Case 1\nCase 1\nEcrire \"a\"", 1, 96},
        CompileCase{"Select Case 1\nCase Else\nCase 2\nEnd Select", 3, 90}, CompileCase{"Ecrire Somme(1)", 1, 7},
        CompileCase{"Ecrire Somme(1, 2, 3)", 1, 6}, CompileCase{"Ecrire Somme(\"a\", 1)", 1, 9},
        CompileCase{"Ecrire Forme(\"a\", 1, True, 2)", 1, 9}, CompileCase{"Nom = \"x\"", 1, 70},
        CompileCase{"Dim s As String = Ecrire(\"a\")", 1, 67}, CompileCase{"If 1 And True Then\nEnd If", 1, 13},
        CompileCase{"Dim b As Boolean = True - 1", 1, 12}, CompileCase{"Dim s As String = \"a\" + 1", 1, 2},
        CompileCase{"Ecrire(\"a\"))", 1, 102}, CompileCase{"Ecrire((\"a\")", 1, 101},
        CompileCase{"Dim Next As Integer", 1, 62}, CompileCase{"Dim a As Integer\nDim A As String", 2, 22},
        CompileCase{"Dim Compteur As Integer", 1, 22}, CompileCase{"Exit For", 1, 104}, CompileCase{"Continue", 1, 103},
        CompileCase{"Return 1", 1, 34}, CompileCase{"Function F() As Integer\nReturn\nEnd Function", 2, 73},
        CompileCase{"Const K = 3\nK = 4", 2, 115}, CompileCase{"Dim s As String\nEcrire s(1)", 2, 16},
        CompileCase{"Len(\"abc\")", 1, 31}, CompileCase{"Sub A()\nEnd Sub\nSub a()\nEnd Sub", 3, 93},
        // the earliest line wins, whichever pass found it
        CompileCase{"x = 1\nDim (", 1, 11}, CompileCase{"Dim i As Integer\nEcrire i\nIf i = 1\nEnd If", 3, 86}));

// With a handler that returns true, compilation carries on and reports later errors too, but still
// fails as a whole.
TEST(ScriptCompile, GoesOnAfterAnErrorWhenTheHandlerAsks)
{
    TestHost host;
    cvxScriptEngine engine;
    engine.setHost(&host.table);
    std::vector<int> lines;
    engine.compilerError = [&](const cvxScriptEngine::CompileError& e) {
        lines.push_back(e.line);
        return true;
    };
    engine.setSource(QStringLiteral("a = 1\nEcrire \"ok\"\nb = 2\nIf x Then\nEnd If"));
    EXPECT_FALSE(engine.Precompile(1));
    EXPECT_EQ(lines, (std::vector<int>{1, 3, 4}));
}

TEST(ScriptCompile, NestingPastTheCapIsAnError)
{
    // The 300 opening parentheses are matched by 300 closing ones, so the depth is the only thing
    // wrong and code 5 can't be mistaken for a missing parenthesis.
    QString deep = QStringLiteral("Ecrire ");
    for (int k = 0; k < 300; ++k)
        deep += u'(';
    deep += QStringLiteral("1");
    for (int k = 0; k < 300; ++k)
        deep += u')';
    const Outcome out = runScript(deep);
    ASSERT_EQ(out.compileErrors.size(), 1u);
    EXPECT_EQ(out.compileErrors[0].code, 5);
}

struct RunCase
{
    const char* source;
    // An empty line still counts: "b|I:3|" ends with the empty string that NthField gives for a
    // field past the last one.
    const char* output; // lines joined by "|"
};

class ScriptRuns : public ::testing::TestWithParam<RunCase>
{
};

TEST_P(ScriptRuns, WritesWhatTheSourceComputes)
{
    const RunCase& c = GetParam();
    const Outcome out = runScript(QString::fromUtf8(c.source));
    // The streamed text is evaluated only when the assertion fails, and then there is an element 0
    // to read.
    ASSERT_TRUE(out.compileErrors.empty())
        << c.source << " code " << out.compileErrors[0].code << " line " << out.compileErrors[0].line;
    ASSERT_FALSE(out.runtime) << c.source << ": " << out.runtime->message.toStdString();
    EXPECT_EQ(out.output.join(u'|'), QString::fromUtf8(c.output)) << c.source;
}

// Some results fix rules of the language. "/" keeps the fraction (7 / 2 is 3.5) while "\" drops it
// (3), and Mod takes the sign of the left side (-7 Mod 3 is -1). Text compares without regard to
// case, so Case "B" matches "b". Dim b(2) has 2 as its highest index, so b(2) + Ubound(b) is 7 + 2
// = 9. An Integer set from 2.5 holds 2, and a Return outside a function ends the script.
INSTANTIATE_TEST_SUITE_P(
    Table, ScriptRuns,
    ::testing::Values(
        RunCase{"Ecrire \"a\"\rEcrire(\"b\")\r\n' comment\nEcrire 3 // comment\nRem nothing", "a|b|I:3"},
        RunCase{"Ecrire Forme(\"a\", 1, True)\nEcrire Forme(\"a\", 1, 2, True)\nEcrire Forme(\"a\", 1, \"fin\", False)",
                "I:1|I:2|I:3"},
        RunCase{"Ecrire Mid(\"abcdef\", 2, 3)\nEcrire Mid(\"abcdef\", 4)\nEcrire Left(\"abc\", 5)\nEcrire "
                "Right(\"abc\", 2)",
                "bcd|def|abc|bc"},
        RunCase{
            "Ecrire InStr(\"Le Titre\", \"TITRE\")\nEcrire InStr(5, \"abcabc\", \"b\")\nEcrire InStr(\"abc\", \"z\")",
            "I:4|I:5|I:0"},
        RunCase{"Ecrire NthField(\"a;b;c\", \";\", 2)\nEcrire CountFields(\"a;b;c\", \";\")\nEcrire NthField(\"a;b\", "
                "\";\", 5)",
                "b|I:3|"},
        RunCase{"Ecrire Replace(\"aXbxc\", \"x\", \"-\")\nEcrire ReplaceAll(\"aXbxc\", \"x\", \"-\")", "a-bxc|a-b-c"},
        RunCase{"Ecrire \"[\" + Trim(\"  a b \") + \"]\"\nEcrire Uppercase(\"été\")\nEcrire Str(Len(\"été\"))",
                "[a b]|ÉTÉ|3"},
        RunCase{"Ecrire Str(7 / 2)\nEcrire 7 \\ 2\nEcrire -7 Mod 3\nEcrire Str(Val(\" 12.5kg\") * 2)\nEcrire 2 + 3 * 4",
                "3.5|I:3|I:-1|25|I:14"},
        RunCase{
            "If \"abc\" = \"ABC\" Then Ecrire \"egal\" Else Ecrire \"different\"\nIf StrComp(\"abc\", \"ABC\", 0) <> 0 "
            "Then Ecrire \"binaire\"",
            "egal|binaire"},
        RunCase{"Dim i, total As Integer\nFor i = 1 To 10\ntotal = total + i\nNext\nEcrire total\nFor i = 10 DownTo 1 "
                "Step 3\nEcrire i\nNext i",
                "I:55|I:10|I:7|I:4|I:1"},
        RunCase{
            "Dim n As Integer\nWhile n < 3\nn = n + 1\nWend\nEcrire n\nDo\nn = n - 1\nLoop Until n = 0\nEcrire n\nDo "
            "While n < 2\nn = n + 1\nLoop\nEcrire n",
            "I:3|I:0|I:2"},
        RunCase{"Dim i As Integer\nFor i = 1 To 10\nIf i = 2 Then Continue\nIf i = 4 Then Exit\nEcrire i\nNext",
                "I:1|I:3"},
        RunCase{"Dim s As String = \"b\"\nSelect Case s\nCase \"a\"\nEcrire 1\nCase \"x\", \"B\"\nEcrire 2\nCase "
                "Else\nEcrire "
                "3\nEnd Select",
                "I:2"},
        RunCase{"Function Fact(n As Integer) As Integer\nIf n <= 1 Then Return 1\nReturn n * Fact(n - 1)\nEnd "
                "Function\nSub Dire(s As String)\nEcrire \"<\" + s + \">\"\nEnd Sub\nEcrire Fact(10)\nDire \"x\"",
                "I:3628800|<x>"},
        RunCase{
            "Dim a() As String\na.Append \"x\"\na.Append(\"y\")\nEcrire a.Ubound\nEcrire Join(a, \",\")\nDim b(2) As "
            "Integer\nb(2) = 7\nEcrire b(2) + Ubound(b)\nDim p() As String = Split(\"1,2,3\", \",\")",
            "I:1|x,y|I:9"},
        RunCase{"Dim p() As String\np = Split(\"1,2,3\", \",\")\np.Remove 0\nEcrire Join(p, \"+\")", "2+3"},
        RunCase{"Const Base = \"http://\"\nEcrire Base + _\n  \"site\"", "http://site"},
        RunCase{"Compteur = Compteur + 5\nEcrire Compteur\nEcrire Nom", "I:5|hôte"},
        RunCase{"Ecrire Str(Asc(EndOfLine))\nEcrire Chr(65) + CStr(True)", "13|ATrue"},
        RunCase{"Dim x As Integer = 1\nIf x = 1 Then\nEcrire \"un\"\nElseIf x = 2 Then\nEcrire \"deux\"\nElse\nEcrire "
                "\"autre\"\nEnd If\nIf Not (x > 1) And x >= 1 Or False Then Ecrire \"vrai\"",
                "un|vrai"},
        RunCase{"Dim d As Double = 2.5\nDim i As Integer = d\nEcrire i\nEcrire Str(d * 2)\nEcrire Str(2 ^ 10)",
                "I:2|5|1024"},
        RunCase{"Dim i As Integer = &hFF\nEcrire i\nReturn\nEcrire \"jamais\"", "I:255"}));

struct RuntimeCase
{
    const char* source;
    int line;
    const char* message;
};

class ScriptRuntimeErrors : public ::testing::TestWithParam<RuntimeCase>
{
};

// The source must compile, then fail while running. The output must be exactly "avant": the line
// before the failure took effect, and nothing after it ran.
TEST_P(ScriptRuntimeErrors, EndTheRunWithTheirMessage)
{
    const RuntimeCase& c = GetParam();
    const Outcome out = runScript(QString::fromUtf8(c.source));
    ASSERT_TRUE(out.compileErrors.empty()) << c.source;
    ASSERT_TRUE(out.runtime) << c.source;
    EXPECT_EQ(out.runtime->line, c.line) << c.source;
    EXPECT_EQ(out.runtime->message, QString::fromUtf8(c.message)) << c.source;
    EXPECT_EQ(out.output, QStringList{QStringLiteral("avant")}) << "what ran before the error stays done";
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScriptRuntimeErrors,
    ::testing::Values(
        RuntimeCase{"Ecrire \"avant\"\nDim i As Integer\nEcrire 5 \\ i\nEcrire \"après\"", 3, "Division by zero."},
        RuntimeCase{"Ecrire \"avant\"\nDim a(2) As String\na(3) = \"x\"", 3, "Index 3 is out of bounds."},
        RuntimeCase{"Ecrire \"avant\"\nDim a() As String\nEcrire a(0)", 3, "Index 0 is out of bounds."},
        RuntimeCase{"Ecrire \"avant\"\nEchoue\nEcrire \"après\"", 2, "host said no"},
        RuntimeCase{"Ecrire \"avant\"\nSub Boucle()\nBoucle\nEnd Sub\nBoucle", 3, "Calls are nested too deeply."},
        RuntimeCase{"Ecrire \"avant\"\nDim s As String = \"xx\"\nWhile True\ns = s + s\nWend", 4,
                    "A text grew past the size limit."}));

TEST(ScriptRun, NeverEndingLoopStopsAtTheStepLimit)
{
    cvxScriptEngine::Limits limits;
    limits.steps = 1000;
    // Two of the loops have empty bodies, so going round must itself cost steps. The For loop sets
    // i back to 1 on each pass and thus never gets beyond 2.
    for (const char* source : {"While True\nEcrire \"x\"\nWend", "Do\nLoop",
                               "Dim i As Integer\nFor i = 1 To 2\ni = 1\nNext", "While True\nWend"}) {
        const Outcome out = runScript(QString::fromUtf8(source), limits);
        ASSERT_TRUE(out.runtime) << source;
        EXPECT_EQ(out.runtime->message, QStringLiteral("The script ran past its step limit and was stopped."))
            << source;
        // A write has to cost at least one step, so 1000 steps can't yield 1000 lines.
        EXPECT_LT(out.output.size(), 1000) << source;
    }
}

TEST(ScriptRun, StopEndsTheRunFromInside)
{
    TestHost host;
    cvxScriptEngine engine;
    engine.setHost(&host.table);
    int pings = 0;
    host.onPing = [&] {
        // The third Ping asks for the stop from within the host call, while the loop is still
        // running. The count must then stay at 3: the script may not reach Ping again.
        if (++pings == 3)
            engine.Stop();
    };
    std::optional<cvxScriptEngine::RuntimeError> runtime;
    engine.runtimeError = [&](const cvxScriptEngine::RuntimeError& e) {
        runtime = e;
    };
    engine.setSource(QStringLiteral("While True\nPing\nWend"));
    // Run() is called with no Precompile() before it, so it has to deal with a newly set source by
    // itself.
    engine.Run();
    ASSERT_TRUE(runtime);
    // The message differs from the one for the step limit, so the two ways of ending a loop can be
    // told apart.
    EXPECT_EQ(runtime->message, QStringLiteral("The script was stopped."));
    EXPECT_EQ(pings, 3);
    // A later run starts afresh.
    pings = 100;
    host.onPing = {};
    engine.setSource(QStringLiteral("Ping\nEcrire \"fin\""));
    // The handler only ever sets this variable. Without the reset the first run's error would
    // still be there and the check after the second run would fail.
    runtime.reset();
    engine.Run();
    EXPECT_FALSE(runtime);
    EXPECT_EQ(host.output, QStringList{QStringLiteral("fin")});
}

TEST(ScriptRun, CompileOrRunDuringARunIsRefused)
{
    TestHost host;
    cvxScriptEngine engine;
    engine.setHost(&host.table);
    int refused = 0;
    // Both calls are made while the outer Run() is active. The exceptions are caught here, inside
    // the host function, so they don't reach the outer run and it can go on to its next line.
    host.onPing = [&] {
        try {
            engine.Run();
        } catch (const cvxScriptAlreadyRunning&) {
            ++refused;
        }
        try {
            (void)engine.Precompile(1);
        } catch (const cvxScriptAlreadyRunning&) {
            ++refused;
        }
    };
    engine.setSource(QStringLiteral("Ping\nEcrire \"suite\""));
    engine.Run();
    // One Ping makes two attempts, one Run() and one Precompile(), and both must be refused.
    EXPECT_EQ(refused, 2);
    // The refused calls must leave the outer run unharmed: the line after Ping is still executed,
    // and once only.
    EXPECT_EQ(host.output, QStringList{QStringLiteral("suite")});
    EXPECT_FALSE(engine.isRunning());
}

} // namespace
