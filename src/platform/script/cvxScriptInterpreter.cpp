/*
 * Runs a compiled script by walking its statement and expression trees, with the variables of each
 * call held in a vector of slots. cvxScriptExecute builds one Interpreter per run; callFunction
 * prepares a frame, block and statement carry out the body and report through a Flow how it ended,
 * and eval computes expressions, going back to callFunction for script functions. Value fields
 * such as b, s and i are mostly read without testing the type, so the code depends on types
 * settled at compile time. Script errors, passed limits and a stop request throw RunFailure, which
 * run() turns into an outcome with the current line.
 */
#include "cvxScriptProgram.h"

#include <QStringList>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

// The tree-walking run of a checked program.

namespace {

using Expr = cvxScriptExpr;
using Stmt = cvxScriptStmt;
using T = cvxScriptType;
using Value = cvxScriptValue;
using LoopKind = cvxScriptStmt::LoopKind;

// Unwinds the whole walk up to run(). It has no standard base class, so a handler for
// std::exception doesn't take it, and it carries no line because run() reads that from m_line.
struct RunFailure
{
    QString message;
};

// How a statement ended. Exit and Continue mean something only together with m_exitKind, which
// names the kind of loop they are aimed at; Return isn't caught by loops and travels up to
// callFunction.
enum class Flow : unsigned char
{
    Normal,
    Exit,
    Continue,
    Return
};

// Signed overflow is undefined in C++, so the sum is made in unsigned arithmetic and wraps:
// 9223372036854775807 + 1 gives -9223372036854775808. wrapSub and wrapMul work the same way.
qint64 wrapAdd(qint64 a, qint64 b)
{
    return static_cast<qint64>(static_cast<quint64>(a) + static_cast<quint64>(b));
}
qint64 wrapSub(qint64 a, qint64 b)
{
    return static_cast<qint64>(static_cast<quint64>(a) - static_cast<quint64>(b));
}
qint64 wrapMul(qint64 a, qint64 b)
{
    return static_cast<qint64>(static_cast<quint64>(a) * static_cast<quint64>(b));
}

// Whole numbers below 1e15 print without a point or exponent, so 3.0 gives "3". Others get up to
// 15 significant digits, which hides binary rounding: 0.1 + 0.2 prints as "0.3".
QString numberText(double d)
{
    // NaN and infinity are dealt with first, because an infinity equals its own truncation and NaN
    // can't be cast to an integer.
    if (std::isnan(d))
        return QStringLiteral("NaN");
    if (std::isinf(d))
        return d > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (d == std::trunc(d) && std::fabs(d) < 1e15)
        return QString::number(static_cast<qint64>(d));
    return QString::number(d, 'g', 15);
}

// The leading number of a text, 0 when there is none.
double leadingNumber(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i].isSpace())
        ++i;
    // Hexadecimal after "&h" is read as 64 raw bits and then taken as signed: "&hFF" gives 255 and
    // sixteen F digits give -1. With no digits, or with a value over 64 bits, the conversion fails
    // and the answer is 0.
    if (i + 1 < n && text[i] == u'&' && (text[i + 1] == u'h' || text[i + 1] == u'H')) {
        qsizetype j = i + 2;
        // The range test comes first because isxdigit is defined only for values that fit an
        // unsigned char.
        while (j < n && text[j].unicode() < 128 && std::isxdigit(text[j].toLatin1()))
            ++j;
        bool ok = false;
        const quint64 v = text.mid(i + 2, j - i - 2).toULongLong(&ok, 16);
        return ok ? static_cast<double>(static_cast<qint64>(v)) : 0;
    }
    const qsizetype start = i;
    if (i < n && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    const qsizetype digitsStart = i;
    while (i < n && text[i].isDigit() && text[i].unicode() < 128)
        ++i;
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && text[i].isDigit() && text[i].unicode() < 128)
            ++i;
    }
    // No digits were found, or just a point, as in "abc", "-" or "-.". A form such as ".5" or "5."
    // goes on.
    if (i == digitsStart || (i == digitsStart + 1 && text[digitsStart] == u'.'))
        return 0;
    // The exponent is taken only when a digit follows it, so "2e3x" gives 2000, while "2em" stops
    // before the letter and gives 2.
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (text[j] == u'-' || text[j] == u'+'))
            ++j;
        if (j < n && text[j].isDigit() && text[j].unicode() < 128) {
            while (j < n && text[j].isDigit() && text[j].unicode() < 128)
                ++j;
            i = j;
        }
    }
    return text.mid(start, i - start).toDouble();
}

qsizetype indexOfCI(const QString& text, const QString& find, qsizetype from)
{
    return text.indexOf(find, from, Qt::CaseInsensitive);
}

// Holds the state of a single run. A failure leaves m_depth and m_frame as they were at that
// moment, so an instance isn't fit for a second run.
class Interpreter
{
public:
    Interpreter(const cvxScriptProgram& program, const cvxScriptHost* host, const cvxScriptRunLimits& limits,
                const std::atomic<bool>& stop)
        : m_program(program)
        , m_host(host)
        , m_limits(limits)
        , m_stop(stop)
    {
    }

    // The main body runs as a function without arguments, in a frame that lives here until the run
    // ends. Only RunFailure is caught; an exception of another kind goes on to the caller of
    // cvxScriptExecute.
    cvxScriptRunOutcome run()
    {
        cvxScriptRunOutcome outcome;
        try {
            std::vector<Value> frame;
            callFunction(m_program.main, frame);
        } catch (const RunFailure& f) {
            outcome.ok = false;
            outcome.line = m_line;
            outcome.message = f.message;
        }
        return outcome;
    }

private:
    [[noreturn]] static void failure(const QString& message) { throw RunFailure{message}; }

    // Counts one unit of work and looks for a stop request. Statements call it, and loops call it
    // once more per pass, so a loop with an empty body still meets the limit. With a limit of 5,
    // the sixth step fails.
    void step()
    {
        if (++m_steps > m_limits.steps)
            failure(QStringLiteral("The script ran past its step limit and was stopped."));
        // Relaxed order is enough, since the flag guards no other data and a request seen a step
        // later does no harm.
        if (m_stop.load(std::memory_order_relaxed))
            failure(QStringLiteral("The script was stopped."));
    }

    // Wraps a newly built text and charges it to the run. The first test caps a single text, the
    // second the sum of all texts passed through here, so a loop that keeps building and dropping
    // short texts also comes to an end.
    Value text(QString s)
    {
        if (s.size() > m_limits.stringLength)
            failure(QStringLiteral("A text grew past the size limit."));
        m_produced += s.size();
        if (m_produced > m_limits.producedText)
            failure(QStringLiteral("The script built more text than allowed."));
        return Value::string(std::move(s));
    }

    // Changes a value only towards Integer or Double. Arrays, and values bound for another type,
    // come back as they are, so a caller can't count on the result having the type asked for.
    static Value convert(const Value& v, T to)
    {
        if (v.isArray || v.type == to)
            return v;
        if (to == T::Integer)
            return Value::integer(v.toInteger());
        if (to == T::Double)
            return Value::real(v.toDouble());
        return v;
    }

    void checkArrayLength(qint64 length)
    {
        if (length < 0)
            failure(QStringLiteral("An array can't have a negative size."));
        if (length > m_limits.arrayLength)
            failure(QStringLiteral("An array grew past the size limit."));
    }

    // Takes the highest index, not the length: 3 makes four elements, 0 to 3, and -1 makes an
    // empty array. The length is checked before any memory is taken.
    Value newArray(const cvxScriptTypeRef& type, qint64 upperBound)
    {
        checkArrayLength(upperBound + 1);
        Value a = Value::array(type.base);
        a.elements->assign(static_cast<size_t>(upperBound + 1), Value::defaultOf(type.base));
        return a;
    }

    // The caller has already put the arguments in the first slots of the frame; this adds the
    // remaining slots with default values and runs the body. The frame belongs to the caller and
    // must stay in place until the call returns, since m_frame points to it.
    Value callFunction(const cvxScriptFunction& fn, std::vector<Value>& frame)
    {
        if (++m_depth > m_limits.callDepth)
            failure(QStringLiteral("Calls are nested too deeply."));
        // The frame gets its full size here, before the body runs. Later code holds references
        // into it across nested evaluations, which a resize would break.
        frame.resize(static_cast<size_t>(fn.slotCount));
        for (size_t k = fn.parameters.size(); k < frame.size(); ++k) {
            const auto& t = fn.slotTypes[k];
            frame[k] = t.array ? newArray(t, -1) : Value::defaultOf(t.base);
        }
        std::vector<Value>* saved = m_frame;
        m_frame = &frame;
        m_returnValue = Value();
        const Flow flow = block(fn.body);
        Value result;
        // A function that runs to its end without a return gives the default of its result type,
        // an empty array for an array type. A sub gives an empty Value.
        if (flow == Flow::Return && fn.isFunction)
            result = convert(m_returnValue, fn.result.base);
        else if (fn.isFunction)
            result = fn.result.array ? newArray(fn.result, -1) : Value::defaultOf(fn.result.base);
        // The caller's frame comes back only on the normal path. A RunFailure ends the whole run,
        // so nothing would use it.
        m_frame = saved;
        --m_depth;
        return result;
    }

    // Stops at the first statement that ends other than normally and hands its flow up, so an exit
    // deep inside nested blocks skips everything after it on the way out.
    Flow block(const cvxScriptBlock& statements)
    {
        for (const auto& s : statements) {
            const Flow f = statement(*s);
            if (f != Flow::Normal)
                return f;
        }
        return Flow::Normal;
    }

    bool isMine(LoopKind kind) const { return m_exitKind == kind; }

    // Runs a loop body once; answers whether the loop goes on, and passes other flows up.
    bool loopBody(const cvxScriptBlock& body, LoopKind kind, Flow& out)
    {
        const Flow f = block(body);
        out = Flow::Normal;
        if (f == Flow::Normal)
            return true;
        // Only a flow aimed at this kind of loop ends here. For an exit from a For inside a While
        // inside that For, the While sees another kind, passes Exit up through out and ends, and
        // the For then takes it as its own.
        if ((f == Flow::Exit || f == Flow::Continue) && m_exitKind == kind) {
            return f == Flow::Continue;
        }
        // The loop must end and return this flow, which belongs to an outer loop or to the call.
        out = f;
        return false;
    }

    // Sets the line before counting the step, so a limit or a stop is reported at the statement
    // about to run.
    Flow statement(const Stmt& s)
    {
        m_line = s.line;
        step();
        // Bound once to this call's frame. A script call inside an expression moves m_frame for a
        // while, but this reference keeps pointing to the right variables.
        auto& frame = *m_frame;
        switch (s.kind) {
        case Stmt::Kind::Dim:
            if (s.slot < 0)
                return Flow::Normal; // constant
            if (s.limit)
                frame[s.slot] = eval(*s.limit);
            else if (s.declared.array)
                frame[s.slot] = newArray(s.declared, s.value ? eval(*s.value).toInteger() : -1);
            else
                frame[s.slot] = s.value ? convert(eval(*s.value), s.declared.base) : Value::defaultOf(s.declared.base);
            return Flow::Normal;
        case Stmt::Kind::Assign:
            // The right side is evaluated before assign works out the index of an element target,
            // so a function called on the right acts first.
            assign(*s.target, eval(*s.value));
            return Flow::Normal;
        case Stmt::Kind::Call:
            eval(*s.value);
            return Flow::Normal;
        case Stmt::Kind::If:
            for (size_t k = 0; k < s.conditions.size(); ++k) {
                if (eval(*s.conditions[k]).b)
                    return block(s.blocks[k]);
            }
            // The else block has no condition of its own and is stored after the others.
            if (s.hasElse)
                return block(s.blocks.back());
            return Flow::Normal;
        case Stmt::Kind::For:
            return forLoop(s);
        case Stmt::Kind::While: {
            while (true) {
                step();
                if (!eval(*s.conditions[0]).b)
                    return Flow::Normal;
                Flow out;
                if (!loopBody(s.blocks[0], LoopKind::While, out))
                    return out;
            }
        }
        case Stmt::Kind::Do: {
            while (true) {
                step();
                // loopWhile tells the value of the condition that keeps the loop going. For an
                // until loop it is false, so a true condition differs from it and ends the loop;
                // for a while loop a false one does.
                if (s.testAtTop && eval(*s.conditions[0]).b != s.loopWhile)
                    return Flow::Normal;
                Flow out;
                if (!loopBody(s.blocks[0], LoopKind::Do, out))
                    return out;
                if (s.testAtBottom) {
                    // The body has moved m_line on, so it is set back to have an error in the
                    // closing test reported at the loop's own line.
                    m_line = s.line;
                    if (eval(*s.conditions[0]).b != s.loopWhile)
                        return Flow::Normal;
                }
            }
        }
        case Stmt::Kind::Exit:
            m_exitKind = s.loop;
            // Leaving a sub or function is a Return, so the loops around it let it through
            // whatever their kind.
            return s.loop == LoopKind::Sub || s.loop == LoopKind::Function ? Flow::Return : Flow::Exit;
        case Stmt::Kind::Continue:
            m_exitKind = s.loop;
            return Flow::Continue;
        case Stmt::Kind::Return:
            m_returnValue = s.value ? eval(*s.value) : Value();
            return Flow::Return;
        case Stmt::Kind::Select: {
            // Evaluated once, so a call in the selector isn't repeated for each case. The case
            // values are evaluated in order only until one matches.
            const Value selector = eval(*s.value);
            for (size_t k = 0; k < s.conditions.size(); ++k) {
                // Several values can lead to the same block, so caseBlock gives the block for each
                // condition. With values 1 and 2 on block 0 and 3 on block 1, it holds 0, 0, 1.
                if (equal(selector, eval(*s.conditions[k])))
                    return block(s.blocks[static_cast<size_t>(s.caseBlock[k])]);
            }
            if (s.hasElse)
                return block(s.blocks.back());
            return Flow::Normal;
        }
        case Stmt::Kind::ReDim: {
            const qint64 upper = eval(*s.value).toInteger();
            checkArrayLength(upper + 1);
            Value& a = frame[s.target->slot];
            // Elements that still fit keep their values and new ones get the default. Going from
            // upper bound 2 to 4 keeps three and adds two; -1 empties the array.
            a.elements->resize(static_cast<size_t>(upper + 1), Value::defaultOf(a.type));
            return Flow::Normal;
        }
        case Stmt::Kind::Append: {
            Value& a = frame[s.target->slot];
            checkArrayLength(static_cast<qint64>(a.elements->size()) + 1);
            a.elements->push_back(convert(eval(*s.value), a.type));
            return Flow::Normal;
        }
        case Stmt::Kind::Remove: {
            Value& a = frame[s.target->slot];
            const qint64 index = eval(*s.value).toInteger();
            if (index < 0 || index >= static_cast<qint64>(a.elements->size()))
                failure(QStringLiteral("Index %1 is out of bounds.").arg(index));
            // Later elements move down by one, so the index of each element behind the removed one
            // changes.
            a.elements->erase(a.elements->begin() + index);
            return Flow::Normal;
        }
        }
        return Flow::Normal;
    }

    // Start, limit and step are evaluated once, before the first pass; changing their variables in
    // the body doesn't change the range. The counter is an ordinary slot, so the body can change
    // it, and both the test and the increment use the changed value.
    Flow forLoop(const Stmt& s)
    {
        auto& frame = *m_frame;
        const int slot = s.target->slot;
        const T type = s.target->type.base;
        const Value start = convert(eval(*s.value), type);
        const Value limit = eval(*s.limit);
        Value stepValue = s.step ? eval(*s.step) : Value::integer(1);
        // A downward loop gets its step negated: a step of 2 becomes -2, and a missing step
        // becomes -1.
        if (s.downTo)
            stepValue =
                stepValue.type == T::Integer ? Value::integer(wrapSub(0, stepValue.i)) : Value::real(-stepValue.d);
        frame[slot] = start;
        // Integers are compared exactly only when counter, step and limit all are integers. With a
        // double among them the test is made in doubles.
        const bool integer = type == T::Integer && stepValue.type == T::Integer && limit.type == T::Integer;
        while (true) {
            step();
            const Value& counter = frame[slot];
            bool goOn;
            // The sign of the step chooses the direction, so a start already past the limit runs
            // no pass: 5 up to 3 ends at once. A step of 0 counts as upward.
            if (integer)
                goOn = stepValue.i >= 0 ? counter.i <= limit.i : counter.i >= limit.i;
            else
                goOn = stepValue.toDouble() >= 0 ? counter.toDouble() <= limit.toDouble()
                                                 : counter.toDouble() >= limit.toDouble();
            if (!goOn)
                return Flow::Normal;
            Flow out;
            if (!loopBody(s.blocks[0], LoopKind::For, out))
                return out;
            // After a normal end the counter is one step past the limit: 1 to 3 leaves 4. An exit
            // from the loop returns before this and keeps the current value.
            Value& c = frame[slot];
            if (type == T::Integer) {
                const qint64 next = wrapAdd(c.i, stepValue.toInteger());
                // the counter can't pass the largest integer and start again from the smallest
                if ((stepValue.toInteger() > 0 && next < c.i) || (stepValue.toInteger() < 0 && next > c.i))
                    return Flow::Normal;
                c = Value::integer(next);
            } else {
                c = Value::real(c.toDouble() + stepValue.toDouble());
            }
        }
    }

    // Stores a value already evaluated, converting it to the type of the place it goes to: the
    // declared type of a variable, the element type of an array or the type of a host property.
    void assign(const Expr& target, Value v)
    {
        auto& frame = *m_frame;
        switch (target.kind) {
        case Expr::Kind::Local: {
            const auto& t = target.type;
            frame[target.slot] = t.array ? v : convert(v, t.base);
            return;
        }
        case Expr::Kind::LocalElement: {
            Value& a = frame[target.slot];
            const qint64 index = eval(*target.args[0]).toInteger();
            // A negative index has to be refused before the cast to size_t, which would turn it
            // into a huge number.
            if (index < 0 || index >= static_cast<qint64>(a.elements->size()))
                failure(QStringLiteral("Index %1 is out of bounds.").arg(index));
            (*a.elements)[static_cast<size_t>(index)] = convert(v, a.type);
            return;
        }
        case Expr::Kind::HostProperty: {
            const auto& p = m_host->properties[static_cast<size_t>(target.hostIndex)];
            hostGuard([&] { p.set(convert(v, p.type)); });
            return;
        }
        default:
            failure(QStringLiteral("Can't assign to this."));
        }
    }

    // Runs code of the host and turns its standard exceptions into a runtime error with their
    // message, so the script ends with a line number. Something thrown that is neither a standard
    // exception nor a RunFailure passes through and leaves the run.
    template <typename F> auto hostGuard(F&& f) -> decltype(f())
    {
        try {
            return f();
        } catch (const cvxScriptHostError& e) {
            failure(QString::fromStdString(e.what()));
        } catch (const RunFailure&) {
            throw;
        } catch (const std::exception& e) {
            failure(QString::fromStdString(e.what()));
        }
    }

    // The type of the left value chooses the comparison. Texts compare without regard to case, so
    // "abc" and "ABC" give 0, and false comes before true.
    static int compareValues(const Value& a, const Value& b)
    {
        if (a.type == T::String)
            return a.s.compare(b.s, Qt::CaseInsensitive);
        if (a.type == T::Boolean)
            return static_cast<int>(a.b) - static_cast<int>(b.b);
        // Two integers aren't compared as doubles, which can't tell 9007199254740993 from
        // 9007199254740992.
        if (a.type == T::Integer && b.type == T::Integer)
            return a.i < b.i ? -1 : (a.i > b.i ? 1 : 0);
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }

    // Doubles are compared directly because compareValues answers 0 when neither side is smaller
    // or larger, which would make NaN equal to any number.
    static bool equal(const Value& a, const Value& b)
    {
        if (a.type == T::Double || b.type == T::Double)
            return a.toDouble() == b.toDouble();
        return compareValues(a, b) == 0;
    }

    // Computes an expression by recursion over its arguments. Calls in it may change variables of
    // the run, so the order in which arguments are evaluated is part of the language's behaviour.
    Value eval(const Expr& e)
    {
        auto& frame = *m_frame;
        switch (e.kind) {
        case Expr::Kind::Literal:
            return e.literal;
        case Expr::Kind::Local:
            return frame[e.slot];
        case Expr::Kind::LocalElement: {
            const Value& a = frame[e.slot];
            const qint64 index = eval(*e.args[0]).toInteger();
            if (index < 0 || index >= static_cast<qint64>(a.elements->size()))
                failure(QStringLiteral("Index %1 is out of bounds.").arg(index));
            return (*a.elements)[static_cast<size_t>(index)];
        }
        case Expr::Kind::ArrayUbound:
            return Value::integer(static_cast<qint64>(frame[e.slot].elements->size()) - 1);
        case Expr::Kind::HostProperty: {
            const auto& p = m_host->properties[static_cast<size_t>(e.hostIndex)];
            const Value v = hostGuard([&] { return p.get(); });
            return convert(v, p.type);
        }
        case Expr::Kind::HostCall: {
            const auto& m = m_host->methods[static_cast<size_t>(e.hostIndex)];
            std::vector<Value> args;
            args.reserve(e.args.size());
            // The arguments are converted to the declared parameter types, so the host function
            // can read the matching field of a number directly.
            for (size_t k = 0; k < e.args.size(); ++k)
                args.push_back(convert(eval(*e.args[k]), m.parameters[k]));
            Value v = hostGuard([&] { return m.call(args); });
            // Text made by the host counts against the same limits as text the script builds.
            if (m.result == T::String && v.type == T::String)
                return text(std::move(v.s));
            return convert(v, m.result);
        }
        case Expr::Kind::ScriptCall: {
            const cvxScriptFunction& fn = *e.function;
            // Arguments are evaluated in the caller's frame and stored in a new vector, and
            // m_frame changes only in callFunction. A recursive call therefore can't overwrite the
            // variables of the call that made it.
            std::vector<Value> frameOfCall(fn.parameters.size());
            for (size_t k = 0; k < e.args.size(); ++k) {
                Value v = eval(*e.args[k]);
                frameOfCall[k] = fn.parameters[k].array ? v : convert(v, fn.parameters[k].base);
            }
            // The called statements move m_line. Without putting it back, an error in the rest of
            // this expression would be reported at a line of the called function.
            const int line = m_line;
            Value result = callFunction(fn, frameOfCall);
            m_line = line;
            return result;
        }
        case Expr::Kind::BuiltinCall:
            return builtin(e);
        case Expr::Kind::Unary: {
            const Value v = eval(*e.args[0]);
            if (e.op == cvxScriptOp::Not)
                return Value::boolean(!v.b);
            // Negating the smallest integer wraps and gives the same number back.
            return v.type == T::Integer ? Value::integer(wrapSub(0, v.i)) : Value::real(-v.d);
        }
        case Expr::Kind::Binary:
            return binary(e);
        default:
            failure(QStringLiteral("Unknown expression."));
        }
    }

    Value binary(const Expr& e)
    {
        // And / Or short-circuit
        if (e.op == cvxScriptOp::And) {
            // The right side isn't evaluated when the left settles the answer, so a test of an
            // index can guard the element access beside it.
            if (!eval(*e.args[0]).b)
                return Value::boolean(false);
            return Value::boolean(eval(*e.args[1]).b);
        }
        if (e.op == cvxScriptOp::Or) {
            if (eval(*e.args[0]).b)
                return Value::boolean(true);
            return Value::boolean(eval(*e.args[1]).b);
        }
        const Value a = eval(*e.args[0]);
        const Value b = eval(*e.args[1]);
        const bool integers = a.type == T::Integer && b.type == T::Integer;
        switch (e.op) {
        case cvxScriptOp::Add:
            // The left operand decides between joining and adding. The length is checked before
            // the joined text is built, so an oversized one takes no memory; text() then charges
            // the result to the run.
            if (a.type == T::String) {
                if (a.s.size() + b.s.size() > m_limits.stringLength)
                    failure(QStringLiteral("A text grew past the size limit."));
                return text(a.s + b.s);
            }
            return integers ? Value::integer(wrapAdd(a.i, b.i)) : Value::real(a.toDouble() + b.toDouble());
        case cvxScriptOp::Sub:
            return integers ? Value::integer(wrapSub(a.i, b.i)) : Value::real(a.toDouble() - b.toDouble());
        case cvxScriptOp::Mul:
            return integers ? Value::integer(wrapMul(a.i, b.i)) : Value::real(a.toDouble() * b.toDouble());
        case cvxScriptOp::Div:
            // The quotient is a double even for two integers: 7 / 2 gives 3.5. A zero divisor
            // gives an infinity or NaN here, not a runtime error.
            return Value::real(a.toDouble() / b.toDouble());
        case cvxScriptOp::Pow:
            return Value::real(std::pow(a.toDouble(), b.toDouble()));
        case cvxScriptOp::IntDiv:
        case cvxScriptOp::Mod: {
            // The remainder keeps its fraction when either side is a double: 7.5 and 2 give 1.5.
            // Integer division instead converts both sides to integers first.
            if (!integers && e.op == cvxScriptOp::Mod)
                return Value::real(std::fmod(a.toDouble(), b.toDouble()));
            const qint64 x = a.toInteger();
            const qint64 y = b.toInteger();
            if (y == 0)
                failure(QStringLiteral("Division by zero."));
            // Dividing the smallest integer by -1 is undefined in C++ for the quotient and the
            // remainder alike, so both are worked out without the division: the quotient wraps and
            // the remainder is 0.
            if (y == -1) // the one quotient that doesn't fit
                return Value::integer(e.op == cvxScriptOp::IntDiv ? wrapSub(0, x) : 0);
            // C++ cuts the quotient towards zero and gives the remainder the sign of the left
            // side: -7 and 2 give -3 and -1.
            return Value::integer(e.op == cvxScriptOp::IntDiv ? x / y : x % y);
        }
        case cvxScriptOp::Eq:
            return Value::boolean(equal(a, b));
        case cvxScriptOp::Ne:
            return Value::boolean(!equal(a, b));
        case cvxScriptOp::Lt:
            return Value::boolean(compareValues(a, b) < 0);
        case cvxScriptOp::Le:
            return Value::boolean(compareValues(a, b) <= 0);
        case cvxScriptOp::Gt:
            return Value::boolean(compareValues(a, b) > 0);
        case cvxScriptOp::Ge:
            return Value::boolean(compareValues(a, b) >= 0);
        case cvxScriptOp::Xor:
            return Value::boolean(a.b != b.b);
        default:
            failure(QStringLiteral("Unknown operator."));
        }
    }

    // Shared by NthField, CountFields and Split so they agree on where fields begin. An empty
    // separator leaves the text whole as one field, empty fields are kept ("a,,b" has three), and
    // a letter as separator matches in either case.
    static QStringList fields(const QString& s, const QString& sep)
    {
        if (sep.isEmpty())
            return {s};
        return s.split(sep, Qt::KeepEmptyParts, Qt::CaseInsensitive);
    }

    // All arguments are evaluated from left to right before the function is chosen. Texts built
    // here go mostly through text(), which applies the size limits.
    Value builtin(const Expr& e)
    {
        using B = cvxScriptBuiltin;
        std::vector<Value> a;
        a.reserve(e.args.size());
        for (const auto& arg : e.args)
            a.push_back(eval(*arg));
        // Brings a length from the script into 0 to size before it is narrowed: for a text of
        // three characters, -1 becomes 0 and 10 becomes 3.
        auto clampLength = [](qint64 v, qsizetype size) -> qsizetype {
            return static_cast<qsizetype>(std::clamp<qint64>(v, 0, size));
        };
        switch (e.builtin) {
        case B::Len:
            return Value::integer(a[0].s.size());
        case B::Left:
            return text(a[0].s.left(clampLength(a[1].toInteger(), a[0].s.size())));
        case B::Right:
            return text(a[0].s.right(clampLength(a[1].toInteger(), a[0].s.size())));
        case B::Mid: {
            const QString& s = a[0].s;
            // Positions in the script start at 1, and smaller ones are raised to it. Mid("hello",
            // 2, 3) takes three characters from offset 1 and gives "ell"; a start behind the end
            // gives an empty text.
            const qint64 start = std::max<qint64>(a[1].toInteger(), 1);
            if (start > s.size())
                return text(QString());
            const qsizetype from = static_cast<qsizetype>(start - 1);
            if (a.size() < 3)
                return text(s.mid(from));
            return text(s.mid(from, clampLength(a[2].toInteger(), s.size() - from)));
        }
        case B::InStr: {
            qint64 start = 1;
            const QString* s = &a[0].s;
            const QString* find = &a[1].s;
            // With three arguments the start position comes first and moves the two texts along by
            // one place.
            if (a.size() == 3) {
                start = std::max<qint64>(a[0].toInteger(), 1);
                s = &a[1].s;
                find = &a[2].s;
            }
            if (find->isEmpty() || start > s->size())
                return Value::integer(0);
            // Adding 1 turns the offset into a position and the -1 of a failed search into 0.
            // Looking for "a" in "abcabc" from 3 searches from offset 2, finds offset 3 and
            // answers 4.
            return Value::integer(indexOfCI(*s, *find, static_cast<qsizetype>(start - 1)) + 1);
        }
        case B::Replace:
        case B::ReplaceAll: {
            QString s = a[0].s;
            const QString& from = a[1].s;
            // Nothing to look for leaves the text unchanged in both forms.
            if (from.isEmpty())
                return text(s);
            if (e.builtin == B::Replace) {
                const qsizetype at = indexOfCI(s, from, 0);
                if (at >= 0)
                    s.replace(at, from.size(), a[2].s);
                return text(s);
            }
            // size check before building a text that could be huge
            const qint64 count = s.count(from, Qt::CaseInsensitive);
            // Each match changes the length by the difference of the two texts: replacing each "a"
            // in "aaa" by "bb" gives 3 + 3 * 1 = 6.
            if (s.size() + count * (a[2].s.size() - from.size()) > m_limits.stringLength)
                failure(QStringLiteral("A text grew past the size limit."));
            s.replace(from, a[2].s, Qt::CaseInsensitive);
            return text(s);
        }
        case B::Trim:
            return text(a[0].s.trimmed());
        case B::LTrim: {
            const QString& s = a[0].s;
            qsizetype i = 0;
            while (i < s.size() && s[i].isSpace())
                ++i;
            return text(s.mid(i));
        }
        case B::RTrim: {
            const QString& s = a[0].s;
            qsizetype i = s.size();
            while (i > 0 && s[i - 1].isSpace())
                --i;
            return text(s.left(i));
        }
        case B::Uppercase:
            return text(a[0].s.toUpper());
        case B::Lowercase:
            return text(a[0].s.toLower());
        // Lowers the whole text, then raises a letter at the start or after a space or hyphen:
        // "jean-luc" gives "Jean-Luc". Other characters clear the flag, so "3rd" keeps its small r
        // and "o'neil" becomes "O'neil".
        case B::Titlecase: {
            QString s = a[0].s.toLower();
            bool start = true;
            for (QChar& c : s) {
                if (c.isLetter()) {
                    if (start)
                        c = c.toUpper();
                    start = false;
                } else {
                    start = c.isSpace() || c == u'-';
                }
            }
            return text(s);
        }
        case B::Val:
        case B::CDbl:
            return Value::real(leadingNumber(a[0].s));
        case B::Str:
            // Integers are printed directly, since a trip through double would lose digits of
            // large ones.
            return text(a[0].type == T::Integer ? QString::number(a[0].i) : numberText(a[0].d));
        case B::CStr:
            return text(a[0].toString());
        case B::Chr: {
            const qint64 code = a[0].toInteger();
            // Surrogate codes are only halves of a UTF-16 pair and no characters by themselves, so
            // they are refused along with codes outside Unicode.
            if (code < 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                failure(QStringLiteral("Chr: %1 is not a character code.").arg(code));
            const char32_t c = static_cast<char32_t>(code);
            // A code above 65535 becomes two UTF-16 units, so Len answers 2 for it.
            return text(QString::fromUcs4(&c, 1));
        }
        case B::Asc: {
            const QString& s = a[0].s;
            if (s.isEmpty())
                return Value::integer(0);
            // Reads a surrogate pair as one character, so the code given to Chr comes back. Half a
            // pair standing alone gives its own unit value.
            if (s.size() > 1 && s[0].isHighSurrogate() && s[1].isLowSurrogate())
                return Value::integer(QChar::surrogateToUcs4(s[0], s[1]));
            return Value::integer(s[0].unicode());
        }
        case B::NthField: {
            const qint64 n = a[2].toInteger();
            const QStringList parts = fields(a[0].s, a[1].s);
            // Fields are counted from 1; a number outside the range gives an empty text, not an
            // error.
            if (n < 1 || n > parts.size())
                return text(QString());
            return text(parts[static_cast<qsizetype>(n - 1)]);
        }
        case B::CountFields:
            return Value::integer(fields(a[0].s, a[1].s).size());
        case B::Split: {
            const QString sep = a.size() > 1 ? a[1].s : QStringLiteral(" ");
            Value result = Value::array(T::String);
            // An empty text gives an array without elements, although CountFields answers 1 for
            // it, because splitting an empty text yields one empty field.
            if (a[0].s.isEmpty())
                return result;
            const QStringList parts = fields(a[0].s, sep);
            checkArrayLength(parts.size());
            for (const QString& p : parts)
                result.elements->push_back(Value::string(p));
            return result;
        }
        case B::Join: {
            const QString sep = a.size() > 1 ? a[1].s : QStringLiteral(" ");
            QString out;
            bool first = true;
            for (const Value& v : *a[0].elements) {
                if (!first)
                    out += sep;
                first = false;
                out += v.s;
                // Checked after each element, so joining a long array fails soon after the limit
                // is passed and not after the whole text is built.
                if (out.size() > m_limits.stringLength)
                    failure(QStringLiteral("A text grew past the size limit."));
            }
            return text(out);
        }
        case B::Ubound:
            // Gives the highest index, so an empty array answers -1.
            return Value::integer(static_cast<qint64>(a[0].elements->size()) - 1);
        case B::Abs:
            // The smallest integer has no positive counterpart and comes back unchanged.
            if (a[0].type == T::Integer)
                return Value::integer(a[0].i < 0 ? wrapSub(0, a[0].i) : a[0].i);
            return Value::real(std::fabs(a[0].d));
        case B::Floor:
            return Value::real(std::floor(a[0].toDouble()));
        case B::Ceil:
            return Value::real(std::ceil(a[0].toDouble()));
        case B::Round:
            // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. The result stays a double.
            return Value::real(std::round(a[0].toDouble()));
        case B::Min:
        case B::Max: {
            const bool min = e.builtin == B::Min;
            // The result is an integer only when both arguments are; the smaller of 2 and 3.5
            // comes back as the double 2.
            if (a[0].type == T::Integer && a[1].type == T::Integer)
                return Value::integer(min ? std::min(a[0].i, a[1].i) : std::max(a[0].i, a[1].i));
            const double x = a[0].toDouble();
            const double y = a[1].toDouble();
            return Value::real(min ? std::min(x, y) : std::max(x, y));
        }
        case B::StrComp: {
            // A mode of 0 regards letter case and any other ignores it. Qt promises only the sign
            // of the comparison, so the result is brought to -1, 0 or 1.
            const int c = a[0].s.compare(a[1].s, a[2].toInteger() == 0 ? Qt::CaseSensitive : Qt::CaseInsensitive);
            return Value::integer(c < 0 ? -1 : (c > 0 ? 1 : 0));
        }
        case B::EndOfLine:
            return Value::string(QStringLiteral("\r"));
        }
        failure(QStringLiteral("Unknown function."));
    }

    const cvxScriptProgram& m_program;
    const cvxScriptHost* m_host;
    // Held by reference, like the program and the stop flag, so the caller's objects must last
    // until run() returns.
    const cvxScriptRunLimits& m_limits;
    const std::atomic<bool>& m_stop;
    // The frame of the call now running; callFunction sets it and puts the previous one back.
    std::vector<Value>* m_frame = nullptr;
    Value m_returnValue;
    // Set by an exit or continue statement just before its flow is returned, and stale at other
    // times.
    LoopKind m_exitKind = LoopKind::None;
    qint64 m_steps = 0;
    qint64 m_produced = 0;
    int m_depth = 0;
    int m_line = 0;
};

} // namespace

cvxScriptRunOutcome cvxScriptExecute(const cvxScriptProgram& program, const cvxScriptHost* host,
                                     const cvxScriptRunLimits& limits, const std::atomic<bool>& stop)
{
    return Interpreter(program, host, limits, stop).run();
}
