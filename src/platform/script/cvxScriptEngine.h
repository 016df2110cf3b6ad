#pragma once

#include "cvxScriptHost.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>

struct cvxScriptProgram;

// Thrown when a compile or a run is asked for while a run is under way.
class cvxScriptAlreadyRunning : public std::runtime_error
{
public:
    cvxScriptAlreadyRunning()
        : std::runtime_error("The script engine is already running")
    {
    }
};

// The BASIC interpreter: it compiles one source at a time against a host table and runs it
// synchronously. Compile errors carry the line and the number of the error; runtime errors end
// the run with a message. A run ends by itself after a number of steps, when a text, an array
// or the call depth passes its cap, or when Stop is called.
class cvxScriptEngine
{
public:
    struct CompileError
    {
        int line = 0;
        int column = 0;
        int code = 0;
    };
    struct RuntimeError
    {
        int line = 0;
        QString message;
    };
    struct Limits
    {
        qint64 steps = 5'000'000;
        qint64 stringLength = 8 * 1024 * 1024;   // characters of one text
        qint64 producedText = 128 * 1024 * 1024; // characters built during one run
        qint64 arrayLength = 1'000'000;
        int callDepth = 200;
        int nesting = 100; // blocks and parentheses inside one another
    };

    cvxScriptEngine();
    ~cvxScriptEngine();
    cvxScriptEngine(const cvxScriptEngine&) = delete;
    cvxScriptEngine& operator=(const cvxScriptEngine&) = delete;

    // The host must outlive every run; the engine keeps a pointer.
    void setHost(const cvxScriptHost* host);
    void setLimits(const Limits& limits) { m_limits = limits; }
    [[nodiscard]] const Limits& limits() const { return m_limits; }

    // A new source drops the compiled program.
    void setSource(const QString& source);
    [[nodiscard]] const QString& source() const { return m_source; }

    // Called for each compile error in source order; answering false ends the compile there.
    std::function<bool(const CompileError&)> compilerError;
    // Called once when a runtime error ends a run.
    std::function<void(const RuntimeError&)> runtimeError;

    // The level is accepted for the callers' sake and changes nothing. Throws
    // cvxScriptAlreadyRunning during a run.
    [[nodiscard]] bool Precompile(int level);
    // Compiles first when needed; does nothing when the source does not compile. Throws
    // cvxScriptAlreadyRunning during a run.
    void Run();
    // Ends the current run at its next step, with a runtime error.
    void Stop() { m_stop = true; }
    [[nodiscard]] bool isRunning() const { return m_running; }

private:
    const cvxScriptHost* m_host = nullptr;
    Limits m_limits;
    QString m_source;
    std::unique_ptr<cvxScriptProgram> m_program;
    bool m_compiled = false;
    bool m_running = false;
    std::atomic<bool> m_stop = false;
};
