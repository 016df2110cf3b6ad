/*
 * Guards one compiled program and its run: a change of host or source drops the program, Run
 * compiles on demand, and m_running makes a call from inside a running script throw instead of
 * replacing the tree being walked.
 */
#include "cvxScriptEngine.h"

#include "cvxScriptProgram.h"

cvxScriptEngine::cvxScriptEngine() = default;
cvxScriptEngine::~cvxScriptEngine() = default;

void cvxScriptEngine::setHost(const cvxScriptHost* host)
{
    if (m_running)
        throw cvxScriptAlreadyRunning();
    m_host = host;
    // Compiled calls refer to host entries by their position in its tables, so a program can't be
    // kept for another host.
    m_program.reset();
    m_compiled = false;
}

void cvxScriptEngine::setSource(const QString& source)
{
    if (m_running)
        throw cvxScriptAlreadyRunning();
    m_source = source;
    m_program.reset();
    m_compiled = false;
}

bool cvxScriptEngine::Precompile(int /*level*/)
{
    if (m_running)
        throw cvxScriptAlreadyRunning();
    m_program = cvxScriptCompile(m_source, m_host, m_limits.nesting, [this](int line, int column, int code) {
        return compilerError ? compilerError(CompileError{line, column, code}) : false;
    });
    // Marks a compile that was tried, even one that failed, so Run doesn't compile again and
    // report the same errors twice.
    m_compiled = true;
    return m_program != nullptr;
}

void cvxScriptEngine::Run()
{
    if (m_running)
        throw cvxScriptAlreadyRunning();
    if (!m_compiled && !Precompile(1))
        return;
    if (!m_program)
        return;
    m_running = true;
    m_stop = false;
    const cvxScriptRunLimits limits{m_limits.steps, m_limits.stringLength, m_limits.producedText, m_limits.arrayLength,
                                    m_limits.callDepth};
    cvxScriptRunOutcome outcome;
    try {
        outcome = cvxScriptExecute(*m_program, m_host, limits, m_stop);
    } catch (...) {
        // A flag left set here would make later calls throw as if the run were still going.
        m_running = false;
        throw;
    }
    // Cleared before runtimeError is called, so the handler may set a new source or start another
    // run.
    m_running = false;
    m_stop = false;
    if (!outcome.ok && runtimeError)
        runtimeError(RuntimeError{outcome.line, outcome.message});
}
