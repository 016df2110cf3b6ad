// The interpreter on any source: it must end (compile error, runtime error or normal end)
// without a crash, a hang or unbounded memory. The stub host has the shapes of the script
// context: overloads told apart by type, a sub, functions, read-write and read-only properties.

#include "cvxScriptEngine.h"

#include <cstddef>
#include <cstdint>

namespace {

using T = cvxScriptType;
using V = cvxScriptValue;

cvxScriptHost makeHost()
{
    cvxScriptHost host;
    static QString last;
    static qint64 index = -1;
    host.methods = {
        {QStringLiteral("Ecrire"),
         {T::String},
         T::Nothing,
         [](const std::vector<V>& a) {
             last = a[0].s.left(64);
             return V();
         }},
        {QStringLiteral("Ligne"),
         {T::Integer},
         T::String,
         [](const std::vector<V>& a) {
             return V::string(QString::number(a[0].i));
         }},
        {QStringLiteral("Cherche"),
         {T::String, T::Integer, T::Boolean},
         T::Integer,
         [](const std::vector<V>&) {
             return V::integer(1);
         }},
        {QStringLiteral("Cherche"),
         {T::String, T::Integer, T::Integer, T::Boolean},
         T::Integer,
         [](const std::vector<V>&) {
             return V::integer(2);
         }},
        {QStringLiteral("Cherche"),
         {T::String, T::Integer, T::String, T::Boolean},
         T::Integer,
         [](const std::vector<V>&) {
             return V::integer(3);
         }},
        {QStringLiteral("Echoue"),
         {},
         T::Nothing,
         [](const std::vector<V>&) -> V {
             throw cvxScriptHostError(QStringLiteral("no"));
         }},
    };
    host.properties = {
        {QStringLiteral("Index"), T::Integer, [] { return V::integer(index); },
         [](const V& v) {
             index = v.i;
         }},
        {QStringLiteral("Nom"), T::String, [] { return V::string(last); }, {}},
    };
    return host;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const cvxScriptHost host = makeHost();
    cvxScriptEngine engine;
    cvxScriptEngine::Limits limits;
    // Small enough that a hostile loop ends within the fuzzer's time-out, and memory stays low.
    limits.steps = 20'000;
    limits.stringLength = 64 * 1024;
    limits.producedText = 4 * 1024 * 1024;
    limits.arrayLength = 10'000;
    engine.setLimits(limits);
    engine.setHost(&host);
    engine.compilerError = [](const cvxScriptEngine::CompileError&) {
        return true;
    };
    engine.runtimeError = [](const cvxScriptEngine::RuntimeError&) {
    };
    engine.setSource(QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (engine.Precompile(1))
        engine.Run();
    return 0;
}
