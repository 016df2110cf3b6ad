/*
 * Source text goes through the tokenizer and the parser, then a single pass walks the resulting
 * tree and rewrites it in place. Names become local slots, literals, function pointers or host
 * indexes, and each expression that passes receives a type. All functions are registered before
 * their bodies are walked, and every body uses its own stack of scopes and its own slot list.
 * Expression errors are thrown and caught at the enclosing block, so one run can collect errors
 * from many statements. The program is handed out only if the whole error list stays empty;
 * otherwise the errors are reported in source order and the result is null.
 */
#include "cvxScriptLexer.h"
#include "cvxScriptParser.h"
#include "cvxScriptProgram.h"

#include <QHash>

#include <algorithm>
#include <cstring>

// Name resolution and type checking of a parsed source, and the compile entry point.

namespace {

using Expr = cvxScriptExpr;
using Stmt = cvxScriptStmt;
using T = cvxScriptType;
using TypeRef = cvxScriptTypeRef;

// Serves both as the exception thrown out of an expression and as the entry stored in the error
// list, so a caught one can be appended unchanged.
struct CheckError
{
    int line;
    int column;
    int code;
};

// What a local name stands for. A variable or parameter has a slot and a type; a constant keeps
// slot -1 and carries its value, which is copied into the tree wherever the name is used.
struct Symbol
{
    bool constant = false;
    int slot = -1;
    TypeRef type;
    cvxScriptValue value;
};

// Describes the accepted arguments as one letter per parameter, read by builtinCall. Its switch
// leaves an argument rejected when the letter has no case, so a new letter needs a case there too.
struct BuiltinSignature
{
    cvxScriptBuiltin id;
    const char* params; // s string, n number, i integer, a string array, x any array, v any scalar
    // Subtracted from the length of params to get the smallest argument count: mid has "snn" and
    // 1, so it takes 2 or 3 arguments.
    int optional;       // trailing parameters that may be left out
    T result;
    bool resultArray = false;
};

const QHash<QString, BuiltinSignature>& builtins()
{
    using B = cvxScriptBuiltin;
    // Keys must be written in lower case, because every lookup uses a name already passed through
    // toLower. The table is built on the first call and shared from then on.
    static const QHash<QString, BuiltinSignature> table = {
        {QStringLiteral("len"), {B::Len, "s", 0, T::Integer}},
        {QStringLiteral("left"), {B::Left, "sn", 0, T::String}},
        {QStringLiteral("right"), {B::Right, "sn", 0, T::String}},
        {QStringLiteral("mid"), {B::Mid, "snn", 1, T::String}},
        {QStringLiteral("instr"), {B::InStr, "ss", 0, T::Integer}},
        {QStringLiteral("replace"), {B::Replace, "sss", 0, T::String}},
        {QStringLiteral("replaceall"), {B::ReplaceAll, "sss", 0, T::String}},
        {QStringLiteral("trim"), {B::Trim, "s", 0, T::String}},
        {QStringLiteral("ltrim"), {B::LTrim, "s", 0, T::String}},
        {QStringLiteral("rtrim"), {B::RTrim, "s", 0, T::String}},
        {QStringLiteral("uppercase"), {B::Uppercase, "s", 0, T::String}},
        {QStringLiteral("lowercase"), {B::Lowercase, "s", 0, T::String}},
        {QStringLiteral("titlecase"), {B::Titlecase, "s", 0, T::String}},
        {QStringLiteral("val"), {B::Val, "s", 0, T::Double}},
        {QStringLiteral("cdbl"), {B::CDbl, "s", 0, T::Double}},
        {QStringLiteral("str"), {B::Str, "n", 0, T::String}},
        {QStringLiteral("cstr"), {B::CStr, "v", 0, T::String}},
        {QStringLiteral("chr"), {B::Chr, "n", 0, T::String}},
        {QStringLiteral("asc"), {B::Asc, "s", 0, T::Integer}},
        {QStringLiteral("nthfield"), {B::NthField, "ssn", 0, T::String}},
        {QStringLiteral("countfields"), {B::CountFields, "ss", 0, T::Integer}},
        {QStringLiteral("split"), {B::Split, "ss", 1, T::String, true}},
        {QStringLiteral("join"), {B::Join, "as", 1, T::String}},
        {QStringLiteral("ubound"), {B::Ubound, "x", 0, T::Integer}},
        {QStringLiteral("abs"), {B::Abs, "n", 0, T::Double}},
        {QStringLiteral("floor"), {B::Floor, "n", 0, T::Double}},
        {QStringLiteral("ceil"), {B::Ceil, "n", 0, T::Double}},
        {QStringLiteral("round"), {B::Round, "n", 0, T::Double}},
        {QStringLiteral("min"), {B::Min, "nn", 0, T::Double}},
        {QStringLiteral("max"), {B::Max, "nn", 0, T::Double}},
        {QStringLiteral("strcomp"), {B::StrComp, "ssn", 0, T::Integer}},
        {QStringLiteral("endofline"), {B::EndOfLine, "", 0, T::String}},
    };
    return table;
}

bool isNumber(const TypeRef& t)
{
    return !t.array && (t.base == T::Integer || t.base == T::Double);
}

bool scalarOf(const TypeRef& t, T base)
{
    return !t.array && t.base == base;
}

// Whether a value of type from can go where a value of type to is expected.
bool assignable(const TypeRef& to, const TypeRef& from)
{
    // Arrays get no element conversion: both sides must be arrays of the same type, so an Integer
    // array does not fit a Double array, although a single Integer fits a Double.
    if (to.array || from.array)
        return to == from;
    // Two absent values are of equal type but still not assignable, since there is nothing to
    // store.
    if (to.base == from.base)
        return to.base != T::Nothing;
    // Numbers convert in both directions, so a Double is also accepted where an Integer is
    // expected.
    return isNumber(to) && isNumber(from);
}

// Walks one program once. The host tables are filled by the constructor, the function table by
// run, and the current function and scopes are reset for each body. Nodes are changed while being
// checked, so after an error the tree may be half resolved and is not fit for use.
class Checker
{
public:
    Checker(cvxScriptProgram& program, const cvxScriptHost* host, std::vector<CheckError>& errors)
        : m_program(program)
        , m_host(host)
        , m_errors(errors)
    {
        // Without a host both tables stay empty. The later uses of m_host all start from an index
        // found in these tables, which is why they need no null test of their own.
        if (m_host) {
            // Methods sharing a name, ignoring case, are gathered as overloads under one key.
            // Properties have no overloads, so a later one with the same key replaces the earlier.
            for (size_t k = 0; k < m_host->methods.size(); ++k)
                m_hostMethods[m_host->methods[k].name.toLower()].push_back(static_cast<int>(k));
            for (size_t k = 0; k < m_host->properties.size(); ++k)
                m_hostProperties.insert(m_host->properties[k].name.toLower(), static_cast<int>(k));
        }
    }

    void run()
    {
        // Registration is finished before any body is checked, which lets functions call each
        // other and themselves regardless of their order in the source.
        for (auto& fn : m_program.functions) {
            const QString key = fn->name.toLower();
            if (m_functions.contains(key)) {
                // The second function of that name is not registered, so calls resolve to the
                // first, yet its body is still checked below and can add errors of its own.
                m_errors.push_back({fn->line, 1, cvxScriptCode::DuplicateMethod});
                continue;
            }
            if (m_hostMethods.contains(key) || m_hostProperties.contains(key) || builtins().contains(key)) {
                m_errors.push_back({fn->line, 1, cvxScriptCode::DuplicateIdentifier});
                continue;
            }
            // The pointer stays good while the program lives unchanged, because the function
            // object is held through a pointer and does not move with the list. Resolved calls
            // keep this same address.
            m_functions.insert(key, fn.get());
        }
        checkFunction(m_program.main);
        for (auto& fn : m_program.functions)
            checkFunction(*fn);
    }

private:
    // Records an error and lets the caller go on, unlike fail, which abandons the current
    // statement.
    void error(int line, int column, int code) { m_errors.push_back({line, column, code}); }
    [[noreturn]] static void fail(const Expr& e, int code) { throw CheckError{e.line, e.column, code}; }

    void checkFunction(cvxScriptFunction& fn)
    {
        // newSlot and the Return case work on m_fn, so it has to be set before any parameter or
        // statement is handled.
        m_fn = &fn;
        // Starting from an empty stack keeps the variables of the main body out of the functions.
        // The single scope added here holds the parameters; checkBlock puts the body's own scope
        // on top of it.
        m_scopes.clear();
        m_scopes.emplace_back();
        for (size_t k = 0; k < fn.parameters.size(); ++k) {
            const QString key = fn.parameterNames[k].toLower();
            // A rejected parameter gets no slot, which shifts the ones after it. That does no harm
            // because the recorded error already prevents the program from being returned.
            if (m_scopes.back().contains(key) || clashesWithGlobal(key)) {
                error(fn.line, 1, cvxScriptCode::DuplicateIdentifier);
                continue;
            }
            Symbol sym;
            sym.slot = newSlot(fn.parameters[k]);
            sym.type = fn.parameters[k];
            m_scopes.back().insert(key, sym);
        }
        // parameters take the first slots, in order
        fn.slotCount = static_cast<int>(fn.slotTypes.size());
        checkBlock(fn.body);
        // Set again because the body may have added slots for its declarations.
        fn.slotCount = static_cast<int>(fn.slotTypes.size());
    }

    // A slot number is the index of its type in slotTypes. Slots are not reused: two sibling
    // blocks that each declare x get two different slots, so a slot keeps one type for the whole
    // function.
    int newSlot(const TypeRef& t)
    {
        m_fn->slotTypes.push_back(t);
        return static_cast<int>(m_fn->slotTypes.size()) - 1;
    }

    bool clashesWithGlobal(const QString& key) const
    {
        return m_functions.contains(key) || m_hostMethods.contains(key) || m_hostProperties.contains(key) ||
               builtins().contains(key);
    }

    // Searches from the innermost scope outwards and expects a lower case key. The pointer refers
    // into the scope table, so it must not be kept across a declaration.
    const Symbol* findLocal(const QString& key) const
    {
        for (auto it = m_scopes.rbegin(); it != m_scopes.rend(); ++it) {
            const auto found = it->constFind(key);
            if (found != it->constEnd())
                return &found.value();
        }
        return nullptr;
    }

    // Variables declared in the block disappear at its end, while their slots remain.
    void checkBlock(cvxScriptBlock& block)
    {
        m_scopes.emplace_back();
        for (auto& s : block) {
            // One handler per statement limits the loss to that statement: the first error skips
            // whatever is left of it, including nested blocks not yet reached, and checking
            // resumes with the next statement.
            try {
                checkStatement(*s);
            } catch (const CheckError& e) {
                m_errors.push_back(e);
            }
        }
        m_scopes.pop_back();
    }

    // Refuses a name that is visible in any enclosing scope, so an inner block cannot shadow an
    // outer variable or a parameter. Sibling blocks may repeat a name, because the earlier scope
    // is gone by then.
    void declare(Stmt& s, const TypeRef& type)
    {
        const QString key = s.name.toLower();
        if (findLocal(key) || clashesWithGlobal(key))
            throw CheckError{s.line, s.column, cvxScriptCode::DuplicateIdentifier};
        Symbol sym;
        sym.slot = newSlot(type);
        sym.type = type;
        s.slot = sym.slot;
        m_scopes.back().insert(key, sym);
    }

    void checkStatement(Stmt& s)
    {
        switch (s.kind) {
        case Stmt::Kind::Dim: {
            if (s.hasElse) { // Const
                // The value is checked before its kind is tested because checking turns some forms
                // into a literal: a name of another constant, a parenthesised literal and a
                // negated number all pass. A sum such as 2 + 3 remains a binary node and is
                // refused.
                TypeRef t = check(*s.value);
                if (s.value->kind != Expr::Kind::Literal)
                    fail(*s.value, cvxScriptCode::ConstantExpected);
                if (s.declared.base != T::Nothing) {
                    if (!assignable(s.declared, t))
                        fail(*s.value, cvxScriptCode::IncompatibleAssignment);
                    // Uses of the constant copy this value, so its own type must agree with the
                    // declared one: a Double constant given the literal 3 stores a real 3.0, not
                    // an integer.
                    s.value->literal = convert(s.value->literal, s.declared.base);
                    t = s.declared;
                }
                // The name is entered only after its value was checked, so a constant cannot refer
                // to itself.
                const QString key = s.name.toLower();
                if (findLocal(key) || clashesWithGlobal(key))
                    throw CheckError{s.line, s.column, cvxScriptCode::DuplicateIdentifier};
                Symbol sym;
                sym.constant = true;
                sym.type = t;
                sym.value = s.value->literal;
                m_scopes.back().insert(key, sym);
                // No storage is needed at run time, as every use has been replaced by the literal.
                s.slot = -1;
                return;
            }
            // The meaning of value depends on the declaration: for an array it is the bound and
            // must be a number, for a scalar it is the initial value and must fit the type.
            if (s.value) {
                const TypeRef t = check(*s.value);
                if (s.declared.array) {
                    if (!isNumber(t))
                        fail(*s.value, cvxScriptCode::ArrayBoundsNotInteger);
                } else if (!assignable(s.declared, t)) {
                    fail(*s.value, cvxScriptCode::IncompatibleAssignment);
                }
            }
            // Here a whole array is allowed, so an array can be initialised from another one of
            // the same element type.
            if (s.limit && !assignable(s.declared, check(*s.limit, true)))
                fail(*s.limit, cvxScriptCode::IncompatibleAssignment);
            // Declaring last keeps the new name unknown inside its own bound and initial value.
            declare(s, s.declared);
            return;
        }
        case Stmt::Kind::Assign: {
            Expr& target = *s.target;
            // A bare name is examined before the general check, which would replace a constant by
            // its literal and turn a function name into a call. The specific error could not be
            // chosen after that.
            if (target.kind == Expr::Kind::Name) {
                const Symbol* sym = findLocal(target.name.toLower());
                if (sym && sym->constant)
                    fail(target, cvxScriptCode::ConstantAssigned);
                const auto prop = m_hostProperties.constFind(target.name.toLower());
                if (!sym && prop != m_hostProperties.constEnd() && !m_host->properties[*prop].set)
                    fail(target, cvxScriptCode::ReadOnlyProperty);
                if (!sym && prop == m_hostProperties.constEnd()) {
                    if (m_functions.contains(target.name.toLower()) || m_hostMethods.contains(target.name.toLower()) ||
                        builtins().contains(target.name.toLower()))
                        fail(target, cvxScriptCode::ReadOnlyProperty);
                    fail(target, cvxScriptCode::UndefinedIdentifier);
                }
            }
            // The check sets the final kind, which the next test relies on: a(2) on a local array
            // becomes an element and may be assigned, while f(2) on a function becomes a call and
            // is refused.
            const TypeRef to = check(target, true);
            if (target.kind != Expr::Kind::Local && target.kind != Expr::Kind::LocalElement &&
                target.kind != Expr::Kind::HostProperty)
                fail(target, cvxScriptCode::ReadOnlyProperty);
            const TypeRef from = check(*s.value, true);
            // An array assigned to a scalar gets the whole-array error; a scalar assigned to an
            // array, or a clash of types, gets the general one.
            if (!assignable(to, from))
                fail(*s.value, from.array != to.array && from.array ? cvxScriptCode::WholeArrayInExpression
                                                                    : cvxScriptCode::IncompatibleAssignment);
            return;
        }
        case Stmt::Kind::Call: {
            Expr& e = *s.value;
            if (e.kind == Expr::Kind::Member) {
                checkMemberStatement(s);
                return;
            }
            if (e.kind != Expr::Kind::Name && e.kind != Expr::Kind::Call)
                fail(e, cvxScriptCode::Syntax);
            // A variable or constant standing alone, or an array element, does nothing as a
            // statement and is a syntax error.
            if (const Symbol* sym = findLocal(e.name.toLower())) {
                (void)sym;
                fail(e, cvxScriptCode::Syntax);
            }
            // The third argument permits a call that gives no value. The tests that follow look at
            // the kind as rewritten by this check.
            const TypeRef t = check(e, false, true);
            // Only builtins must have their result used; script and host calls may drop a scalar
            // result. On a Call statement, hasElse marks that dropping it is accepted.
            if (e.kind == Expr::Kind::BuiltinCall && t.base != T::Nothing && !s.hasElse)
                fail(e, cvxScriptCode::IgnoredResult);
            if (e.kind == Expr::Kind::HostProperty)
                fail(e, cvxScriptCode::Syntax);
            return;
        }
        case Stmt::Kind::If: {
            for (auto& c : s.conditions)
                requireBoolean(*c);
            for (auto& b : s.blocks)
                checkBlock(b);
            return;
        }
        case Stmt::Kind::For: {
            // Holds a counter declared by the loop itself, so it ends with the loop. The body gets
            // a further scope from checkBlock.
            m_scopes.emplace_back();
            try {
                if (s.declared.base != T::Nothing) {
                    if (!isNumber(s.declared))
                        fail(*s.target, cvxScriptCode::TypeMismatch);
                    declare(s, s.declared);
                }
                const TypeRef counter = check(*s.target);
                if (s.target->kind != Expr::Kind::Local || !isNumber(counter))
                    fail(*s.target, cvxScriptCode::TypeMismatch);
                // An absent part, such as an omitted step, is a null pointer and is skipped.
                for (Expr* e : {s.value.get(), s.limit.get(), s.step.get()}) {
                    if (e && !isNumber(check(*e)))
                        fail(*e, cvxScriptCode::TypeMismatch);
                }
                checkBlock(s.blocks[0]);
            } catch (...) {
                // The scope must be removed before the error reaches the enclosing checkBlock.
                // That block continues with its next statement and pops exactly one scope at its
                // end, so a leftover would keep the counter visible and unbalance the stack.
                m_scopes.pop_back();
                throw;
            }
            m_scopes.pop_back();
            return;
        }
        case Stmt::Kind::While:
        case Stmt::Kind::Do:
            // Conditions are checked outside the body's scope, so they cannot use a variable
            // declared within the loop.
            for (auto& c : s.conditions)
                requireBoolean(*c);
            checkBlock(s.blocks[0]);
            return;
        case Stmt::Kind::Exit:
        case Stmt::Kind::Continue:
            return;
        case Stmt::Kind::Return: {
            if (!m_fn->isFunction) {
                if (s.value)
                    throw CheckError{s.line, s.column, cvxScriptCode::ReturnValueFromSub};
                return;
            }
            if (!s.value)
                throw CheckError{s.line, s.column, cvxScriptCode::ReturnWithoutValue};
            // Arrays are let through here so that a function declared with an array result can
            // return one; assignable still demands the same array type.
            if (!assignable(m_fn->result, check(*s.value, true)))
                fail(*s.value, cvxScriptCode::IncompatibleAssignment);
            return;
        }
        case Stmt::Kind::Select: {
            const TypeRef selector = check(*s.value);
            if (selector.array)
                fail(*s.value, cvxScriptCode::WholeArrayInExpression);
            for (auto& c : s.conditions) {
                const TypeRef t = check(*c);
                // A case needs the same scalar type as the selector, except that Integer and
                // Double may be mixed: an Integer selector accepts a case of 2.5.
                if (!(selector.base == t.base && !t.array) && !(isNumber(selector) && isNumber(t)))
                    fail(*c, cvxScriptCode::TypeMismatch);
            }
            for (auto& b : s.blocks)
                checkBlock(b);
            return;
        }
        case Stmt::Kind::ReDim: {
            const TypeRef t = check(*s.target, true);
            if (s.target->kind != Expr::Kind::Local || !t.array)
                fail(*s.target, cvxScriptCode::NotAnArray);
            if (!isNumber(check(*s.value)))
                fail(*s.value, cvxScriptCode::ArrayBoundsNotInteger);
            return;
        }
        // These kinds are set by checkMemberStatement after a Call statement was recognised, and
        // their operands are checked there.
        case Stmt::Kind::Append:
        case Stmt::Kind::Remove:
            return;
        }
    }

    // a.Append(x), a.Remove(i)
    void checkMemberStatement(Stmt& s)
    {
        Expr& e = *s.value;
        // Only an array held directly in a local variable can be changed. A call result such as
        // split(s).Append(x) is an array too but is refused by the kind test.
        const TypeRef arrayType = check(*e.object, true);
        if (!arrayType.array || e.object->kind != Expr::Kind::Local)
            fail(*e.object, cvxScriptCode::NotAnArray);
        const QString member = e.name.toLower();
        if (member == u"append") {
            s.kind = Stmt::Kind::Append;
        } else if (member == u"remove") {
            s.kind = Stmt::Kind::Remove;
        } else if (member == u"ubound") {
            fail(e, cvxScriptCode::IgnoredResult);
        } else {
            fail(e, cvxScriptCode::UndefinedIdentifier);
        }
        if (e.args.size() < 1)
            fail(e, cvxScriptCode::NotEnoughParameters);
        if (e.args.size() > 1)
            fail(e, cvxScriptCode::TooManyParameters);
        const TypeRef t = check(*e.args[0]);
        const TypeRef element{arrayType.base, false};
        // Append takes a value that fits one element, Remove takes any number as its index.
        if (s.kind == Stmt::Kind::Append ? !assignable(element, t) : !isNumber(t))
            fail(*e.args[0], cvxScriptCode::IncompatibleParameters);
        // The object has to be moved out first: replacing s.value on the next line destroys the
        // node that e refers to.
        s.target = std::move(e.object);
        s.value = std::move(e.args[0]);
    }

    // Numbers are not taken as truth values, so a condition like "If 1" is a type mismatch.
    void requireBoolean(Expr& e)
    {
        const TypeRef t = check(e);
        if (!scalarOf(t, T::Boolean))
            fail(e, cvxScriptCode::TypeMismatch);
    }

    static cvxScriptValue convert(const cvxScriptValue& v, T to)
    {
        if (v.type == to)
            return v;
        if (to == T::Integer)
            return cvxScriptValue::integer(v.toInteger());
        if (to == T::Double)
            return cvxScriptValue::real(v.toDouble());
        return v;
    }

    // Checks an expression, resolves its names and gives its type. Whole arrays are refused
    // unless the place takes one; a sub without value is refused unless the call is a statement.
    TypeRef check(Expr& e, bool allowArray = false, bool statement = false)
    {
        // Storing the type comes after resolve, because resolving may replace the entire node, as
        // it does for parentheses.
        TypeRef t = resolve(e, statement);
        e.type = t;
        if (t.array && !allowArray)
            fail(e, cvxScriptCode::WholeArrayInExpression);
        if (t.base == T::Nothing && !statement)
            fail(e, cvxScriptCode::NoReturnValue);
        return t;
    }

    TypeRef resolve(Expr& e, bool statement)
    {
        switch (e.kind) {
        case Expr::Kind::Literal:
            return {e.literal.type, false};
        case Expr::Kind::Unary:
            return unary(e);
        case Expr::Kind::Binary:
            return binaryType(e);
        case Expr::Kind::Name:
            return name(e, statement);
        case Expr::Kind::Call:
            return call(e, statement);
        case Expr::Kind::Member: {
            const TypeRef object = check(*e.object, true);
            if (e.name.compare(u"ubound", Qt::CaseInsensitive) == 0 && object.array &&
                e.object->kind == Expr::Kind::Local) {
                if (!e.args.empty())
                    fail(e, cvxScriptCode::TooManyParameters);
                // The slot is copied from the array variable, so the node no longer depends on its
                // object expression.
                e.kind = Expr::Kind::ArrayUbound;
                e.slot = e.object->slot;
                return {T::Integer, false};
            }
            fail(e, object.array ? cvxScriptCode::UndefinedIdentifier : cvxScriptCode::UndefinedIdentifier);
        }
        default:
            // A node whose kind is already resolved keeps the type recorded by its earlier check.
            return e.type;
        }
    }

    TypeRef unary(Expr& e)
    {
        if (e.op == cvxScriptOp::Add) { // parentheses
            // The operand is taken out before the node is overwritten, since the assignment
            // replaces e.args, which would otherwise still own it. The inner node then stands in
            // place of the parentheses, so (5) counts as a literal.
            auto inner = std::move(e.args[0]);
            const TypeRef t = check(*inner);
            e = std::move(*inner);
            return t;
        }
        const TypeRef t = check(*e.args[0]);
        if (e.op == cvxScriptOp::Not) {
            if (!scalarOf(t, T::Boolean))
                fail(e, cvxScriptCode::LogicNeedsBoolean);
        } else if (!isNumber(t)) {
            fail(e, cvxScriptCode::UndefinedOperator);
        }
        // fold a negative literal, so that constants may be negative
        if (e.op == cvxScriptOp::Neg && e.args[0]->kind == Expr::Kind::Literal) {
            const cvxScriptValue v = e.args[0]->literal;
            e.kind = Expr::Kind::Literal;
            // Subtraction is done unsigned because negating the smallest 64-bit integer would
            // overflow a signed type; unsigned arithmetic wraps instead.
            e.literal = v.type == T::Integer
                            ? cvxScriptValue::integer(static_cast<qint64>(0ULL - static_cast<quint64>(v.i)))
                            : cvxScriptValue::real(-v.d);
            e.args.clear();
        }
        return t;
    }

    TypeRef binaryType(Expr& e)
    {
        const TypeRef l = check(*e.args[0]);
        const TypeRef r = check(*e.args[1]);
        const bool strings = scalarOf(l, T::String) && scalarOf(r, T::String);
        const bool numbers = isNumber(l) && isNumber(r);
        const bool booleans = scalarOf(l, T::Boolean) && scalarOf(r, T::Boolean);
        const bool mixedTextNumber = (scalarOf(l, T::String) && isNumber(r)) || (isNumber(l) && scalarOf(r, T::String));
        // Integer only when both sides are Integer: 1 + 2 gives Integer, 1 + 2.5 gives Double. The
        // value means something only where numbers is true.
        const T numeric = (l.base == T::Integer && r.base == T::Integer) ? T::Integer : T::Double;
        switch (e.op) {
        case cvxScriptOp::Add:
            if (strings)
                return {T::String, false};
            // Adding two strings was settled above; from here on, addition follows the same
            // numeric rules as subtraction and multiplication.
            [[fallthrough]];
        case cvxScriptOp::Sub:
        case cvxScriptOp::Mul:
            if (numbers)
                return {numeric, false};
            fail(e, mixedTextNumber ? cvxScriptCode::TypeMismatch : cvxScriptCode::UndefinedOperator);
        case cvxScriptOp::Div:
        case cvxScriptOp::Pow:
            // Division and power give Double even for two integers, so 6 / 2 is a Double, while
            // IntDiv below gives Integer even for two Doubles.
            if (numbers)
                return {T::Double, false};
            fail(e, mixedTextNumber ? cvxScriptCode::TypeMismatch : cvxScriptCode::UndefinedOperator);
        case cvxScriptOp::IntDiv:
            if (numbers)
                return {T::Integer, false};
            fail(e, mixedTextNumber ? cvxScriptCode::TypeMismatch : cvxScriptCode::UndefinedOperator);
        case cvxScriptOp::Mod:
            if (numbers)
                return {numeric, false};
            fail(e, mixedTextNumber ? cvxScriptCode::TypeMismatch : cvxScriptCode::UndefinedOperator);
        case cvxScriptOp::Eq:
        case cvxScriptOp::Ne:
            // Booleans can be compared for equality but not ordered, as the next group shows.
            if (strings || numbers || booleans)
                return {T::Boolean, false};
            fail(e, cvxScriptCode::TypeMismatch);
        case cvxScriptOp::Lt:
        case cvxScriptOp::Le:
        case cvxScriptOp::Gt:
        case cvxScriptOp::Ge:
            if (strings || numbers)
                return {T::Boolean, false};
            fail(e, booleans ? cvxScriptCode::UndefinedOperator : cvxScriptCode::TypeMismatch);
        case cvxScriptOp::And:
        case cvxScriptOp::Or:
        case cvxScriptOp::Xor:
            if (booleans)
                return {T::Boolean, false};
            fail(e, cvxScriptCode::LogicNeedsBoolean);
        default:
            fail(e, cvxScriptCode::UndefinedOperator);
        }
    }

    TypeRef name(Expr& e, bool statement)
    {
        const QString key = e.name.toLower();
        if (const Symbol* sym = findLocal(key)) {
            if (sym->constant) {
                // The use becomes a literal node, so constants can appear where a literal is
                // demanded and need no lookup later.
                e.kind = Expr::Kind::Literal;
                e.literal = sym->value;
                return sym->type;
            }
            e.kind = Expr::Kind::Local;
            e.slot = sym->slot;
            return sym->type;
        }
        // A callable name without parentheses is a call with no arguments. These tables are
        // consulted before host properties, so a method or builtin wins over a property of the
        // same name.
        if (m_functions.contains(key) || m_hostMethods.contains(key) || builtins().contains(key))
            return call(e, statement);
        if (const auto prop = m_hostProperties.constFind(key); prop != m_hostProperties.constEnd()) {
            e.kind = Expr::Kind::HostProperty;
            // An index into the host's properties here but into its methods for a host call; the
            // node's kind tells which list applies.
            e.hostIndex = *prop;
            return {m_host->properties[*prop].type, false};
        }
        fail(e, cvxScriptCode::UndefinedIdentifier);
    }

    std::vector<TypeRef> argumentTypes(Expr& e, const std::vector<bool>& arrayAllowed = {})
    {
        std::vector<TypeRef> types;
        // Positions beyond the end of arrayAllowed refuse arrays. Arguments are checked before
        // their number is compared, so an error inside an argument is reported ahead of a wrong
        // count.
        for (size_t k = 0; k < e.args.size(); ++k)
            types.push_back(check(*e.args[k], k < arrayAllowed.size() ? arrayAllowed[k] : false));
        return types;
    }

    void countCheck(const Expr& e, size_t given, size_t least, size_t most)
    {
        if (given < least)
            fail(e, cvxScriptCode::NotEnoughParameters);
        if (given > most)
            fail(e, cvxScriptCode::TooManyParameters);
    }

    // Decides what name(...) means in a fixed order: local array element, script function, host
    // method, builtin. A host method therefore hides a builtin of the same name.
    TypeRef call(Expr& e, bool statement)
    {
        const QString key = e.name.toLower();
        if (const Symbol* sym = findLocal(key)) {
            if (sym->constant || !sym->type.array)
                fail(e, sym->constant ? cvxScriptCode::NotAFunction : cvxScriptCode::NotAnArray);
            if (e.args.empty())
                fail(e, cvxScriptCode::NotEnoughParameters);
            if (e.args.size() > 1)
                fail(e, 18); // too many subscripts
            // Checking the subscript declares no names, so sym still points at a valid entry
            // afterwards.
            if (!isNumber(check(*e.args[0])))
                fail(*e.args[0], cvxScriptCode::ArrayBoundsNotInteger);
            e.kind = Expr::Kind::LocalElement;
            e.slot = sym->slot;
            return {sym->type.base, false};
        }
        if (const auto fn = m_functions.constFind(key); fn != m_functions.constEnd()) {
            const cvxScriptFunction* f = *fn;
            std::vector<bool> arrays;
            for (const auto& p : f->parameters)
                arrays.push_back(p.array);
            const auto types = argumentTypes(e, arrays);
            countCheck(e, types.size(), f->parameters.size(), f->parameters.size());
            for (size_t k = 0; k < types.size(); ++k) {
                if (!assignable(f->parameters[k], types[k]))
                    fail(*e.args[k], cvxScriptCode::IncompatibleParameters);
            }
            e.kind = Expr::Kind::ScriptCall;
            e.function = f;
            // May be the type for no value; check then refuses the call unless it stands as a
            // statement.
            return f->result;
        }
        if (const auto methods = m_hostMethods.constFind(key); methods != m_hostMethods.constEnd())
            return hostCall(e, *methods);
        if (const auto b = builtins().constFind(key); b != builtins().constEnd())
            return builtinCall(e, *b);
        if (m_hostProperties.contains(key))
            fail(e, cvxScriptCode::NotAFunction);
        (void)statement;
        fail(e, cvxScriptCode::UndefinedIdentifier);
    }

    TypeRef hostCall(Expr& e, const std::vector<int>& overloads)
    {
        // No position allows an array, so host methods receive scalars only.
        const auto types = argumentTypes(e);
        std::vector<int> sameCount;
        size_t fewest = SIZE_MAX;
        size_t most = 0;
        for (int k : overloads) {
            const size_t n = m_host->methods[k].parameters.size();
            fewest = std::min(fewest, n);
            most = std::max(most, n);
            if (n == types.size())
                sameCount.push_back(k);
        }
        // With overloads of 1 and 3 parameters, no argument gives too few, 4 give too many, and 2
        // lie between and give the wrong-count error.
        if (sameCount.empty()) {
            if (types.size() < fewest)
                fail(e, cvxScriptCode::NotEnoughParameters);
            if (types.size() > most)
                fail(e, cvxScriptCode::TooManyParameters);
            fail(e, cvxScriptCode::WrongParameterCount);
        }
        // An exact match of every argument type wins; otherwise a single match with number widening.
        std::vector<int> exact;
        std::vector<int> loose;
        for (int k : sameCount) {
            const auto& params = m_host->methods[k].parameters;
            bool isExact = true;
            bool isLoose = true;
            for (size_t a = 0; a < types.size(); ++a) {
                const TypeRef p{params[a], false};
                if (!(types[a] == p))
                    isExact = false;
                if (!assignable(p, types[a]))
                    isLoose = false;
            }
            if (isExact)
                exact.push_back(k);
            if (isLoose)
                loose.push_back(k);
        }
        // For overloads (Integer) and (Double), an Integer argument fits both loosely, but the
        // exact one is taken. For (Integer, Double) and (Double, Integer), two Integers match
        // neither exactly and both loosely, so the call is ambiguous.
        const std::vector<int>& chosen = exact.empty() ? loose : exact;
        if (chosen.empty())
            fail(e, cvxScriptCode::IncompatibleParameters);
        if (chosen.size() > 1)
            fail(e, cvxScriptCode::AmbiguousCall);
        e.kind = Expr::Kind::HostCall;
        e.hostIndex = chosen.front();
        return {m_host->methods[e.hostIndex].result, false};
    }

    TypeRef builtinCall(Expr& e, const BuiltinSignature& sig)
    {
        const size_t count = std::strlen(sig.params);
        std::vector<bool> arrays;
        for (size_t k = 0; k < count; ++k)
            arrays.push_back(sig.params[k] == 'a' || sig.params[k] == 'x');
        const auto types = argumentTypes(e, arrays);
        size_t least = count - static_cast<size_t>(sig.optional);
        size_t most = count;
        TypeRef result{sig.result, sig.resultArray};
        // InStr(start, text, find) has its start first
        std::string params = sig.params;
        // With three arguments the letters are swapped for the longer form. The table entry lists
        // only two parameters, hence the raised maximum below.
        if (sig.id == cvxScriptBuiltin::InStr && types.size() == 3)
            params = "nss";
        if (sig.id == cvxScriptBuiltin::InStr)
            most = 3;
        // Must come before the loop and the result adjustment: it keeps k within params and
        // guarantees the one or two types that Abs, Min and Max look at.
        countCheck(e, types.size(), least, most);
        for (size_t k = 0; k < types.size(); ++k) {
            const TypeRef& t = types[k];
            bool ok = false;
            switch (params[k]) {
            case 's':
                ok = scalarOf(t, T::String);
                break;
            case 'n':
                ok = isNumber(t);
                break;
            case 'a':
                ok = t.array && t.base == T::String;
                break;
            case 'x':
                ok = t.array;
                break;
            case 'v':
                ok = !t.array;
                break;
            default:
                break;
            }
            if (!ok)
                fail(*e.args[k], t.array && params[k] != 'a' && params[k] != 'x'
                                     ? cvxScriptCode::WholeArrayInExpression
                                     : cvxScriptCode::IncompatibleParameters);
        }
        // Integers stay integers where the function keeps the number as it is.
        if ((sig.id == cvxScriptBuiltin::Abs && types[0].base == T::Integer) ||
            ((sig.id == cvxScriptBuiltin::Min || sig.id == cvxScriptBuiltin::Max) && types[0].base == T::Integer &&
             types[1].base == T::Integer))
            result.base = T::Integer;
        e.kind = Expr::Kind::BuiltinCall;
        e.builtin = sig.id;
        return result;
    }

    cvxScriptProgram& m_program;
    const cvxScriptHost* m_host;
    // Owned by the caller, which has already placed the syntax errors in it; this class only
    // appends.
    std::vector<CheckError>& m_errors;
    QHash<QString, std::vector<int>> m_hostMethods;
    QHash<QString, int> m_hostProperties;
    QHash<QString, const cvxScriptFunction*> m_functions;
    cvxScriptFunction* m_fn = nullptr;
    // Innermost scope last, keyed by lower case name. Every push must be matched by a pop, also
    // when an error is thrown.
    std::vector<QHash<QString, Symbol>> m_scopes;
};

} // namespace

// Returns the program to the caller, who then owns it, or null after any error. The report
// callback may be empty; if it is set, it gets line, column and code.
std::unique_ptr<cvxScriptProgram> cvxScriptCompile(const QString& source, const cvxScriptHost* host, int nestingLimit,
                                                   const std::function<bool(int, int, int)>& report)
{
    std::vector<cvxScriptLexError> syntax;
    const auto tokens = cvxScriptTokenize(source, syntax);
    auto program = cvxScriptParse(tokens, nestingLimit, syntax);
    std::vector<CheckError> errors;
    errors.reserve(syntax.size());
    // Syntax errors do not stop the checker, so one compile can show both kinds together.
    for (const auto& e : syntax)
        errors.push_back({e.line, e.column, e.code});
    Checker(*program, host, errors).run();
    if (errors.empty())
        return program;
    // The sort is needed because syntax errors come first in the list and the main body is checked
    // before the functions. Being stable, it leaves errors at the same position in the order
    // found, syntax errors ahead.
    std::stable_sort(errors.begin(), errors.end(), [](const CheckError& a, const CheckError& b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    for (const auto& e : errors) {
        // A false return from the callback ends the reporting early; the compile has failed either
        // way.
        if (!report || !report(e.line, e.column, e.code))
            break;
    }
    return nullptr;
}
