/*
 * Turns the token list into a cvxScriptProgram by recursive descent: loose statements go to
 * main.body, Sub and Function blocks to functions. Blocks call statements and statements call
 * blocks, all moving one shared cursor that only goes forward; expressions use a method for each
 * level of precedence. A problem is thrown as a ParseError and caught in the innermost parseBlock,
 * which records it, skips to the next line and goes on, so one run can report several errors. The
 * program is returned even then, so the caller has to look at the error list.
 */
#include "cvxScriptParser.h"

#include <QSet>

namespace {

using Tok = cvxScriptToken;
using Expr = cvxScriptExpr;
using Stmt = cvxScriptStmt;
using LoopKind = cvxScriptStmt::LoopKind;

// Carries position and code from any depth up to the nearest parseBlock, where it becomes a
// cvxScriptLexError. It does not leave the Parser, since statements and methods are parsed inside
// that try.
struct ParseError
{
    int line;
    int column;
    int code;
};

// Entries must be in lower case: cvxScriptIsReserved lowers the word before the lookup, so an
// entry with a capital would never match. Words such as goto and nil have no grammar of their own
// here; being listed only keeps them from being used as names.
const QSet<QString>& reservedWords()
{
    static const QSet<QString> words = {
        QStringLiteral("and"),      QStringLiteral("as"),    QStringLiteral("boolean"), QStringLiteral("byref"),
        QStringLiteral("byval"),    QStringLiteral("call"),  QStringLiteral("case"),    QStringLiteral("const"),
        QStringLiteral("continue"), QStringLiteral("dim"),   QStringLiteral("do"),      QStringLiteral("double"),
        QStringLiteral("downto"),   QStringLiteral("each"),  QStringLiteral("else"),    QStringLiteral("elseif"),
        QStringLiteral("end"),      QStringLiteral("exit"),  QStringLiteral("false"),   QStringLiteral("for"),
        QStringLiteral("function"), QStringLiteral("if"),    QStringLiteral("in"),      QStringLiteral("integer"),
        QStringLiteral("is"),       QStringLiteral("loop"),  QStringLiteral("me"),      QStringLiteral("mod"),
        QStringLiteral("new"),      QStringLiteral("next"),  QStringLiteral("nil"),     QStringLiteral("not"),
        QStringLiteral("or"),       QStringLiteral("redim"), QStringLiteral("return"),  QStringLiteral("select"),
        QStringLiteral("self"),     QStringLiteral("step"),  QStringLiteral("string"),  QStringLiteral("sub"),
        QStringLiteral("then"),     QStringLiteral("to"),    QStringLiteral("true"),    QStringLiteral("until"),
        QStringLiteral("var"),      QStringLiteral("wend"),  QStringLiteral("while"),   QStringLiteral("xor"),
        QStringLiteral("single"),   QStringLiteral("int32"), QStringLiteral("int64"),   QStringLiteral("goto")};
    return words;
}

// One instance parses one token list. The cursor, the open loops and the current method are
// members that run() does not reset.
class Parser
{
public:
    Parser(const std::vector<Tok>& tokens, int nestingLimit, std::vector<cvxScriptLexError>& errors)
        : m_t(tokens)
        , m_nestingLimit(nestingLimit)
        , m_errors(errors)
    {
    }

    std::unique_ptr<cvxScriptProgram> run()
    {
        auto program = std::make_unique<cvxScriptProgram>();
        // Lets parseMethod add functions to the program while the unique_ptr here keeps the
        // ownership.
        m_program = program.get();
        program->main.line = 1;
        program->main.isFunction = false;
        // Without terminators only the End token stops the block, so a false result is the normal
        // case here. topLevel is set in this call alone, which is why a Sub inside another block
        // is a syntax error.
        parseBlock(program->main.body, {}, true);
        return program;
    }

private:
    // --- tokens
    const Tok& cur() const { return m_t[m_p]; }
    // Clamped to the last token, so looking past the end gives End again.
    const Tok& peek(int k = 1) const { return m_t[std::min(m_p + k, m_t.size() - 1)]; }
    // Stays on the last token instead of running past it. As that token is End, loops over cur()
    // need no bounds check of their own.
    void advance()
    {
        if (m_p + 1 < m_t.size())
            ++m_p;
    }
    // The kind is checked too, so the string literal "then" is not taken for the keyword.
    static bool isWord(const Tok& t, QStringView w)
    {
        return t.kind == Tok::Kind::Word && t.text.compare(w, Qt::CaseInsensitive) == 0;
    }
    bool isWord(QStringView w) const { return isWord(cur(), w); }
    bool isSymbol(QStringView s) const { return cur().kind == Tok::Kind::Symbol && cur().text == s; }
    bool atLineEnd() const { return cur().kind == Tok::Kind::Newline || cur().kind == Tok::Kind::End; }
    // Moves the cursor only on a match, so callers can try one word after another.
    bool acceptWord(QStringView w)
    {
        if (!isWord(w))
            return false;
        advance();
        return true;
    }
    bool acceptSymbol(QStringView s)
    {
        if (!isSymbol(s))
            return false;
        advance();
        return true;
    }
    [[noreturn]] void fail(int code) const { throw ParseError{cur().line, cur().column, code}; }
    // Reports at a token read earlier. A missing Wend is noticed only at the end of the source,
    // but the error has to point at the While left open.
    [[noreturn]] static void failAt(const Tok& t, int code) { throw ParseError{t.line, t.column, code}; }
    // In a one-line If a statement may also end right before Else, which stays unread for parseIf.
    // A leftover ")" has its own code: "x = (1))" reports TooManyParentheses.
    void expectLineEnd() const
    {
        if (atLineEnd() || (m_inline && isWord(u"else")))
            return;
        fail(cur().kind == Tok::Kind::Symbol && cur().text == u")" ? cvxScriptCode::TooManyParentheses
                                                                   : cvxScriptCode::Syntax);
    }
    void skipLine()
    {
        while (!atLineEnd())
            advance();
    }
    // The recovery step after an error. It starts from where the cursor stopped, not from the line
    // in the error, so nothing already parsed is read again.
    void nextLine()
    {
        skipLine();
        if (cur().kind == Tok::Kind::Newline)
            advance();
    }

    // Counts open levels of statements and expressions together in m_depth. At the main level "x =
    // (1)" reaches 4: the statement, its expression, the parenthesis and the expression inside it.
    // With a limit of 3 that line reports StackOverflow.
    struct Nest
    {
        Parser& p;
        explicit Nest(Parser& parser)
            : p(parser)
        {
            if (++p.m_depth > p.m_nestingLimit)
                p.fail(cvxScriptCode::StackOverflow);
        }
        ~Nest() { --p.m_depth; }
    };

    // Returns the name as written, in its own letter case. "Dim next As Integer" reports
    // ReservedIdentifier, "Dim 5 As Integer" reports Syntax.
    QString identifier()
    {
        if (cur().kind != Tok::Kind::Word)
            fail(cvxScriptCode::Syntax);
        if (cvxScriptIsReserved(cur().text))
            fail(cvxScriptCode::ReservedIdentifier);
        QString name = cur().text;
        advance();
        return name;
    }

    // Int32 and Int64 both become Integer and Single becomes Double, so the written width is lost
    // here. An unknown plain name reports UndefinedIdentifier, any other token Syntax. The array
    // flag is left to the caller.
    cvxScriptTypeRef typeName()
    {
        cvxScriptTypeRef t;
        if (acceptWord(u"String"))
            t.base = cvxScriptType::String;
        else if (acceptWord(u"Integer") || acceptWord(u"Int32") || acceptWord(u"Int64"))
            t.base = cvxScriptType::Integer;
        else if (acceptWord(u"Double") || acceptWord(u"Single"))
            t.base = cvxScriptType::Double;
        else if (acceptWord(u"Boolean"))
            t.base = cvxScriptType::Boolean;
        else
            fail(cur().kind == Tok::Kind::Word && !cvxScriptIsReserved(cur().text) ? cvxScriptCode::UndefinedIdentifier
                                                                                   : cvxScriptCode::Syntax);
        return t;
    }

    // --- blocks
    // A line whose first words end the enclosing block.
    bool atTerminator(const std::vector<QStringView>& words) const
    {
        for (QStringView w : words) {
            if (w == u"end")
                continue;
            if (isWord(w))
                return true;
        }
        // Two-word ends are given as "end if": mid(4) leaves "if", which is compared with the
        // token after End. An End with some other word behind it is no terminator and goes on to
        // parseStatement, which refuses it as a reserved word.
        if (isWord(u"end")) {
            for (QStringView w : words) {
                if (w.startsWith(u"end ") && isWord(peek(), w.mid(4)))
                    return true;
            }
        }
        return false;
    }

    // Parses statements up to a terminator line (left unconsumed); false when the source ended first.
    bool parseBlock(cvxScriptBlock& block, const std::vector<QStringView>& terminators, bool topLevel = false)
    {
        while (true) {
            while (cur().kind == Tok::Kind::Newline)
                advance();
            if (cur().kind == Tok::Kind::End)
                return false;
            // Checked before each statement. The terminator stays unread because callers have to
            // see which one it was: parseIf must tell Else from End If.
            if (!terminators.empty() && atTerminator(terminators))
                return true;
            try {
                // Private and Public are not reserved, so they count as modifiers only with Sub or
                // Function right behind them; otherwise the line is parsed as a statement.
                if (topLevel && (isWord(u"sub") || isWord(u"function") ||
                                 ((isWord(u"private") || isWord(u"public")) &&
                                  (isWord(peek(), u"sub") || isWord(peek(), u"function"))))) {
                    parseMethod();
                    continue;
                }
                parseStatement(block);
            } catch (const ParseError& e) {
                // What the failed statement had not yet put into the block is dropped. An unclosed
                // block fails at End, where nextLine() cannot move on, so the enclosing parseBlock
                // returns false too, and each block still open adds its own error.
                m_errors.push_back({e.line, e.column, e.code});
                nextLine();
            }
        }
    }

    void parseStatement(cvxScriptBlock& block)
    {
        Nest nest(*this);
        const Tok start = cur();
        auto make = [&](Stmt::Kind kind) {
            auto s = std::make_unique<Stmt>();
            s->kind = kind;
            s->line = start.line;
            s->column = start.column;
            return s;
        };
        if (isWord(u"dim") || isWord(u"var")) {
            advance();
            parseDim(block, start);
            expectLineEnd();
            return;
        }
        // A constant is stored as a Dim statement, and only hasElse tells it from those made by
        // parseDim, which does not set the flag. Unlike there, the value is required and the type
        // is optional.
        if (acceptWord(u"const")) {
            auto s = make(Stmt::Kind::Dim);
            s->name = identifier();
            s->loop = LoopKind::None;
            if (acceptWord(u"as"))
                s->declared = typeName();
            if (!acceptSymbol(u"="))
                fail(cvxScriptCode::Syntax);
            s->value = expression();
            s->hasElse = true; // marks a constant
            expectLineEnd();
            block.push_back(std::move(s));
            return;
        }
        if (acceptWord(u"if")) {
            parseIf(block, start);
            return;
        }
        if (acceptWord(u"for")) {
            parseFor(block, start);
            return;
        }
        if (acceptWord(u"while")) {
            auto s = make(Stmt::Kind::While);
            if (atLineEnd())
                fail(cvxScriptCode::WhileWithoutCondition);
            s->conditions.push_back(expression());
            expectLineEnd();
            s->blocks.emplace_back();
            // Listed only while the body is parsed, so that Exit and Continue inside can find the
            // loop. The pop below is reached even after errors in the body, because parseBlock
            // catches them itself.
            m_loops.push_back(LoopKind::While);
            const bool ended = parseBlock(s->blocks[0], {u"wend", u"end while"});
            m_loops.pop_back();
            if (!ended)
                failAt(start, cvxScriptCode::MissingWend);
            // Wend is one token and End While two: acceptWord takes End and the advance after it
            // takes While.
            if (acceptWord(u"end"))
                advance();
            else
                advance();
            expectLineEnd();
            block.push_back(std::move(s));
            return;
        }
        if (acceptWord(u"do")) {
            auto s = make(Stmt::Kind::Do);
            // The condition may follow Do or Loop. loopWhile tells While from Until, and testAtTop
            // or testAtBottom tells where the single entry in conditions belongs.
            if (isWord(u"while") || isWord(u"until")) {
                s->loopWhile = isWord(u"while");
                advance();
                s->testAtTop = true;
                if (atLineEnd())
                    fail(cvxScriptCode::WhileWithoutCondition);
                s->conditions.push_back(expression());
            }
            expectLineEnd();
            s->blocks.emplace_back();
            m_loops.push_back(LoopKind::Do);
            const bool ended = parseBlock(s->blocks[0], {u"loop"});
            m_loops.pop_back();
            if (!ended)
                failAt(start, cvxScriptCode::MissingLoop);
            advance();
            if (isWord(u"while") || isWord(u"until")) {
                // A loop tested at the top may not have a second condition after Loop.
                if (s->testAtTop)
                    fail(cvxScriptCode::Syntax);
                s->loopWhile = isWord(u"while");
                advance();
                s->testAtBottom = true;
                if (atLineEnd())
                    fail(cvxScriptCode::WhileWithoutCondition);
                s->conditions.push_back(expression());
            }
            expectLineEnd();
            block.push_back(std::move(s));
            return;
        }
        if (acceptWord(u"select")) {
            parseSelect(block, start);
            return;
        }
        if (acceptWord(u"exit") || acceptWord(u"continue")) {
            // acceptWord has already moved on, so the word is read back from the token before the
            // cursor.
            const bool exit = isWord(m_t[m_p - 1], u"exit");
            auto s = make(exit ? Stmt::Kind::Exit : Stmt::Kind::Continue);
            LoopKind wanted = LoopKind::None;
            if (acceptWord(u"for"))
                wanted = LoopKind::For;
            else if (acceptWord(u"while"))
                wanted = LoopKind::While;
            else if (acceptWord(u"do"))
                wanted = LoopKind::Do;
            else if (exit && acceptWord(u"sub"))
                wanted = LoopKind::Sub;
            else if (exit && acceptWord(u"function"))
                wanted = LoopKind::Function;
            expectLineEnd();
            if (wanted == LoopKind::Sub || wanted == LoopKind::Function) {
                // Exit Sub inside a Function is refused, and so are both forms at the main level,
                // where m_method is None.
                if (m_method != wanted)
                    failAt(start, cvxScriptCode::NoBlockToExit);
                s->loop = wanted;
            } else if (wanted == LoopKind::None) {
                // A bare Exit or Continue means the innermost loop. Outside of loops a bare Exit
                // leaves the method; at the main level, where there is none, it is stored as Sub.
                if (m_loops.empty()) {
                    if (!exit)
                        failAt(start, cvxScriptCode::ContinueOutsideLoop);
                    s->loop = m_method == LoopKind::None ? LoopKind::Sub : m_method;
                } else {
                    s->loop = m_loops.back();
                }
            } else {
                // Searches all open loops, not just the innermost: in a While inside a For, "Exit
                // For" is accepted and stored as For.
                if (std::find(m_loops.begin(), m_loops.end(), wanted) == m_loops.end())
                    failAt(start, exit ? cvxScriptCode::NoBlockToExit : cvxScriptCode::ContinueOutsideLoop);
                s->loop = wanted;
            }
            block.push_back(std::move(s));
            return;
        }
        if (acceptWord(u"return")) {
            auto s = make(Stmt::Kind::Return);
            if (!atLineEnd())
                s->value = expression();
            expectLineEnd();
            block.push_back(std::move(s));
            return;
        }
        if (acceptWord(u"redim")) {
            auto s = make(Stmt::Kind::ReDim);
            // The array name becomes a Name node with its own position, so errors about it can
            // point at the name rather than at ReDim.
            auto target = std::make_unique<Expr>();
            target->kind = Expr::Kind::Name;
            target->line = cur().line;
            target->column = cur().column;
            target->name = identifier();
            s->target = std::move(target);
            if (!acceptSymbol(u"("))
                fail(cvxScriptCode::Syntax);
            s->value = expression();
            if (!acceptSymbol(u")"))
                fail(cvxScriptCode::TooFewParentheses);
            expectLineEnd();
            block.push_back(std::move(s));
            return;
        }
        if (acceptWord(u"call")) {
            auto s = make(Stmt::Kind::Call);
            // "Call f(1)" is complete after postfix(), while "Call f 1" gets its argument from
            // callArguments.
            s->value = postfix();
            s->hasElse = true; // the result may be ignored
            callArguments(*s->value);
            expectLineEnd();
            block.push_back(std::move(s));
            return;
        }
        if (cur().kind != Tok::Kind::Word || cvxScriptIsReserved(cur().text))
            fail(cur().kind == Tok::Kind::Word && !isWord(u"true") && !isWord(u"false") ? cvxScriptCode::Syntax
                                                                                        : cvxScriptCode::Syntax);
        auto left = postfix();
        // Only the "=" straight after the target assigns; later ones compare. "a = b = 1" stores
        // the result of b = 1 in a.
        if (acceptSymbol(u"=")) {
            auto s = make(Stmt::Kind::Assign);
            s->target = std::move(left);
            s->value = expression();
            expectLineEnd();
            block.push_back(std::move(s));
            return;
        }
        auto s = make(Stmt::Kind::Call);
        s->value = std::move(left);
        callArguments(*s->value);
        expectLineEnd();
        block.push_back(std::move(s));
    }

    // Arguments of a call written without parentheses: "cvx_RequeteListe "GET", url".
    void callArguments(Expr& call)
    {
        // At the line end there is nothing to add: the arguments stood in parentheses or there
        // were none. A lone "foo" therefore stays a Name node.
        if (atLineEnd())
            return;
        // Only a name or member without parentheses may take arguments this way. After "foo(1)"
        // the node is already a Call, so "foo(1), 2" is an error.
        if ((call.kind != Expr::Kind::Name && call.kind != Expr::Kind::Member) || call.parenthesised)
            fail(isSymbol(u")") ? cvxScriptCode::TooManyParentheses : cvxScriptCode::Syntax);
        // A member keeps its kind: "a.b 1" stays a Member node with one argument.
        if (call.kind == Expr::Kind::Name)
            call.kind = Expr::Kind::Call;
        do {
            call.args.push_back(expression());
        } while (acceptSymbol(u","));
    }

    void parseDim(cvxScriptBlock& block, const Tok& start)
    {
        // Dim a, b As String, c(10) As Integer = ...
        do {
            // Names before one As share its type, so they are held back until it is known. In "Dim
            // a, b As String, c As Integer" the inner loop collects a and b and stops at As; the
            // comma after String starts a new group for c.
            std::vector<std::unique_ptr<Stmt>> group;
            do {
                auto s = std::make_unique<Stmt>();
                s->kind = Stmt::Kind::Dim;
                s->line = cur().line;
                s->column = cur().column;
                s->name = identifier();
                if (acceptSymbol(u"(")) {
                    s->declared.array = true;
                    if (!isSymbol(u")"))
                        s->value = expression();
                    if (!acceptSymbol(u")"))
                        fail(cvxScriptCode::TooFewParentheses);
                }
                group.push_back(std::move(s));
            } while (acceptSymbol(u","));
            if (!acceptWord(u"as"))
                fail(cvxScriptCode::Syntax);
            if (isWord(u"new"))
                fail(cvxScriptCode::Syntax);
            const cvxScriptTypeRef type = typeName();
            std::unique_ptr<Expr> init;
            if (acceptSymbol(u"=")) {
                // An initial value needs a group of exactly one name. An array may have a size or
                // an initial value, not both.
                if (group.size() != 1 || (group[0]->declared.array && group[0]->value))
                    fail(cvxScriptCode::Syntax);
                init = expression();
            }
            for (auto& s : group) {
                s->declared.base = type.base;
                // For an array, value already stands for the size in parentheses, so the initial
                // value goes to limit. Moving init inside the loop works only because the group
                // has a single entry whenever init is set.
                if (init && s->declared.array)
                    s->limit = std::move(init); // a whole array: Dim a() As String = Split(...)
                else if (init)
                    s->value = std::move(init);
                block.push_back(std::move(s));
            }
        } while (acceptSymbol(u","));
        (void)start;
    }

    // Builds one statement for the whole chain: conditions[i] belongs to blocks[i], and Else adds
    // a last block without a condition. If, ElseIf and Else together give two conditions, three
    // blocks and hasElse.
    void parseIf(cvxScriptBlock& block, const Tok& start)
    {
        auto s = std::make_unique<Stmt>();
        s->kind = Stmt::Kind::If;
        s->line = start.line;
        s->column = start.column;
        // Tested before expression(), so that "If Then" reports the missing condition and not a
        // general syntax error.
        if (atLineEnd() || isWord(u"then"))
            fail(cvxScriptCode::IfWithoutCondition);
        s->conditions.push_back(expression());
        if (!acceptWord(u"then"))
            fail(atLineEnd() ? cvxScriptCode::ThenExpected
                             : (isSymbol(u")") ? cvxScriptCode::TooManyParentheses : cvxScriptCode::ThenExpected));
        if (!atLineEnd()) {
            // One-line form: If c Then statement [Else statement]
            s->blocks.emplace_back();
            parseInlineStatement(s->blocks.back());
            if (acceptWord(u"else")) {
                s->blocks.emplace_back();
                s->hasElse = true;
                parseInlineStatement(s->blocks.back());
            }
            // m_inline is off again by now, so a second Else on the line is refused here.
            expectLineEnd();
            block.push_back(std::move(s));
            return;
        }
        while (true) {
            s->blocks.emplace_back();
            if (!parseBlock(s->blocks.back(), {u"else", u"elseif", u"end if"}))
                failAt(start, cvxScriptCode::MissingEndIf);
            if (isWord(u"end")) {
                advance();
                advance();
                expectLineEnd();
                break;
            }
            const Tok branch = cur();
            // "ElseIf" is one word and "Else If" two. Both continue this chain, so "Else If" opens
            // no nested If and needs no End If of its own.
            const bool elseIf = isWord(u"elseif") || isWord(peek(), u"if");
            advance();
            if (isWord(u"if"))
                advance();
            if (elseIf) {
                if (s->hasElse)
                    failAt(branch, cvxScriptCode::Syntax);
                if (atLineEnd() || isWord(u"then"))
                    fail(cvxScriptCode::ElseIfWithoutCondition);
                s->conditions.push_back(expression());
                if (!acceptWord(u"then"))
                    fail(cvxScriptCode::ThenExpected);
            } else {
                // Else closes the chain: a second Else is refused here and a later ElseIf above,
                // both reported at the branch word. This keeps the block without a condition last.
                if (s->hasElse)
                    failAt(branch, cvxScriptCode::Syntax);
                s->hasElse = true;
            }
            expectLineEnd();
        }
        block.push_back(std::move(s));
    }

    // The statement after Then or Else on the same line; it ends before "Else" or the line end.
    void parseInlineStatement(cvxScriptBlock& block)
    {
        // Reuse the statement parser on a view that stops at Else: parse, then leave "Else".
        const size_t before = m_p;
        (void)before;
        // Statements with a body of their own are refused, as that body would run on over the
        // following lines.
        if (isWord(u"if") || isWord(u"for") || isWord(u"while") || isWord(u"do") || isWord(u"select"))
            fail(cvxScriptCode::Syntax);
        // Makes expectLineEnd accept Else. It is cleared on an exception as well, or ordinary
        // statements after the error could end before an Else too.
        m_inline = true;
        try {
            parseStatement(block);
        } catch (...) {
            m_inline = false;
            throw;
        }
        m_inline = false;
    }

    void parseFor(cvxScriptBlock& block, const Tok& start)
    {
        auto s = std::make_unique<Stmt>();
        s->kind = Stmt::Kind::For;
        s->line = start.line;
        s->column = start.column;
        if (isWord(u"each"))
            fail(cvxScriptCode::Syntax);
        if (atLineEnd())
            fail(cvxScriptCode::ForWithoutCondition);
        auto counter = std::make_unique<Expr>();
        counter->kind = Expr::Kind::Name;
        counter->line = cur().line;
        counter->column = cur().column;
        counter->name = identifier();
        if (acceptWord(u"as")) {
            // For i As Integer = ...: declares the counter
            s->declared = typeName();
            // Set only when the loop declares its own counter. It has to be copied before the
            // counter is moved into target.
            s->name = counter->name;
        }
        s->target = std::move(counter);
        if (!acceptSymbol(u"="))
            fail(atLineEnd() ? cvxScriptCode::ForWithoutCondition : cvxScriptCode::Syntax);
        // The line-end tests only pick the more telling code: "For i =" reports
        // ForWithoutCondition, while "For i = 1, 5" reports Syntax.
        if (atLineEnd())
            fail(cvxScriptCode::ForWithoutCondition);
        s->value = expression();
        if (acceptWord(u"downto"))
            s->downTo = true;
        else if (!acceptWord(u"to"))
            fail(atLineEnd() ? cvxScriptCode::ForWithoutCondition : cvxScriptCode::Syntax);
        if (atLineEnd())
            fail(cvxScriptCode::ForWithoutCondition);
        s->limit = expression();
        if (acceptWord(u"step"))
            s->step = expression();
        expectLineEnd();
        s->blocks.emplace_back();
        m_loops.push_back(LoopKind::For);
        const bool ended = parseBlock(s->blocks[0], {u"next"});
        m_loops.pop_back();
        if (!ended)
            failAt(start, cvxScriptCode::MissingNext);
        advance();
        // The name after Next is optional. If given, it must be the counter of this loop in any
        // letter case, which catches swapped Next lines of nested loops.
        if (!atLineEnd()) {
            if (cur().kind != Tok::Kind::Word || cur().text.compare(s->target->name, Qt::CaseInsensitive) != 0)
                fail(cvxScriptCode::NextMismatch);
            advance();
        }
        expectLineEnd();
        block.push_back(std::move(s));
    }

    // conditions is one flat list over all cases, and caseBlock holds the block index for each
    // entry. "Case 1, 2" followed by "Case 3" gives the conditions 1, 2, 3 and the caseBlock 0, 0,
    // 1. Case Else adds a block but no entry to either list.
    void parseSelect(cvxScriptBlock& block, const Tok& start)
    {
        auto s = std::make_unique<Stmt>();
        s->kind = Stmt::Kind::Select;
        s->line = start.line;
        s->column = start.column;
        if (!acceptWord(u"case"))
            fail(cvxScriptCode::Syntax);
        s->value = expression();
        expectLineEnd();
        while (cur().kind == Tok::Kind::Newline)
            advance();
        while (true) {
            while (cur().kind == Tok::Kind::Newline)
                advance();
            if (cur().kind == Tok::Kind::End)
                failAt(start, cvxScriptCode::MissingEndSelect);
            if (isWord(u"end") && isWord(peek(), u"select")) {
                advance();
                advance();
                expectLineEnd();
                break;
            }
            // Met when a statement stands between Select Case and the first Case; blank lines
            // there are skipped above.
            if (!isWord(u"case"))
                fail(cvxScriptCode::Syntax);
            const Tok caseTok = cur();
            advance();
            // Checked at each Case, so a second Case Else fails as well and the Else block is the
            // last one.
            if (s->hasElse)
                failAt(caseTok, cvxScriptCode::CaseAfterElse);
            // Taken before the block is added below, so it is the index that block will get.
            const int index = static_cast<int>(s->blocks.size());
            if (acceptWord(u"else")) {
                s->hasElse = true;
            } else {
                do {
                    s->conditions.push_back(expression());
                    s->caseBlock.push_back(index);
                } while (acceptSymbol(u","));
            }
            expectLineEnd();
            s->blocks.emplace_back();
            if (!parseBlock(s->blocks.back(), {u"case", u"end select"}))
                failAt(start, cvxScriptCode::MissingEndSelect);
        }
        block.push_back(std::move(s));
    }

    void parseMethod()
    {
        if (isWord(u"private") || isWord(u"public"))
            advance();
        const Tok start = cur();
        const bool isFunction = isWord(u"function");
        advance();
        auto fn = std::make_unique<cvxScriptFunction>();
        fn->line = start.line;
        fn->isFunction = isFunction;
        fn->name = identifier();
        // The parentheses may be left out when there are no parameters. For a Function the result
        // type is still required.
        if (acceptSymbol(u"(")) {
            if (!isSymbol(u")")) {
                do {
                    // ByVal may be written but changes nothing in the result; ByRef is refused.
                    acceptWord(u"byval");
                    if (isWord(u"byref"))
                        fail(cvxScriptCode::Syntax);
                    // parameterNames and parameters run in parallel: each parameter adds one entry
                    // to both, so the same index fits either list.
                    fn->parameterNames.push_back(identifier());
                    bool array = false;
                    if (acceptSymbol(u"(")) {
                        if (!acceptSymbol(u")"))
                            fail(cvxScriptCode::Syntax);
                        array = true;
                    }
                    if (!acceptWord(u"as"))
                        fail(cvxScriptCode::Syntax);
                    cvxScriptTypeRef t = typeName();
                    t.array = array;
                    fn->parameters.push_back(t);
                } while (acceptSymbol(u","));
            }
            if (!acceptSymbol(u")"))
                fail(cvxScriptCode::TooFewParentheses);
        }
        if (isFunction) {
            if (!acceptWord(u"as"))
                fail(cvxScriptCode::Syntax);
            fn->result = typeName();
            if (acceptSymbol(u"(")) {
                if (!acceptSymbol(u")"))
                    fail(cvxScriptCode::Syntax);
                fn->result.array = true;
            }
        }
        expectLineEnd();
        // Set only around the body, so that Exit can be checked against the kind of method. One
        // value is enough, because methods are parsed at the top level only and cannot nest.
        m_method = isFunction ? LoopKind::Function : LoopKind::Sub;
        const bool ended = parseBlock(fn->body, {isFunction ? u"end function" : u"end sub"});
        m_method = LoopKind::None;
        if (!ended)
            failAt(start, cvxScriptCode::Syntax);
        advance();
        advance();
        expectLineEnd();
        // Added only once the End line has been read, so a method with a broken header is not
        // listed. Errors inside the body do not keep it out, as parseBlock has dealt with them.
        m_program->functions.push_back(std::move(fn));
    }

    // --- expressions
    std::unique_ptr<Expr> node(Expr::Kind kind, const Tok& at)
    {
        auto e = std::make_unique<Expr>();
        e->kind = kind;
        e->line = at.line;
        e->column = at.column;
        return e;
    }

    // args[0] is the left operand and args[1] the right one. The position is that of the operator,
    // not of the left operand.
    std::unique_ptr<Expr> binary(cvxScriptOp op, const Tok& at, std::unique_ptr<Expr> l, std::unique_ptr<Expr> r)
    {
        auto e = node(Expr::Kind::Binary, at);
        e->op = op;
        e->args.push_back(std::move(l));
        e->args.push_back(std::move(r));
        return e;
    }

    std::unique_ptr<Expr> expression()
    {
        Nest nest(*this);
        auto left = andExpr();
        while (isWord(u"or") || isWord(u"xor")) {
            const Tok at = cur();
            const auto op = isWord(u"or") ? cvxScriptOp::Or : cvxScriptOp::Xor;
            advance();
            left = binary(op, at, std::move(left), andExpr());
        }
        return left;
    }

    std::unique_ptr<Expr> andExpr()
    {
        auto left = notExpr();
        while (isWord(u"and")) {
            const Tok at = cur();
            advance();
            left = binary(cvxScriptOp::And, at, std::move(left), notExpr());
        }
        return left;
    }

    // Binds looser than the comparisons: "Not a = b" is Not (a = b). "Not Not a" recurses without
    // passing through expression(), so it counts its own nesting.
    std::unique_ptr<Expr> notExpr()
    {
        if (isWord(u"not")) {
            Nest nest(*this);
            const Tok at = cur();
            advance();
            auto e = node(Expr::Kind::Unary, at);
            e->op = cvxScriptOp::Not;
            e->args.push_back(notExpr());
            return e;
        }
        return compare();
    }

    std::unique_ptr<Expr> compare()
    {
        auto left = additive();
        // Comparisons chain from the left, so "1 < 2 < 3" is (1 < 2) < 3. Some other symbol, such
        // as ")" or ",", ends the level and stays unread for the caller.
        while (cur().kind == Tok::Kind::Symbol) {
            const QString& s = cur().text;
            cvxScriptOp op;
            if (s == u"=")
                op = cvxScriptOp::Eq;
            else if (s == u"<>")
                op = cvxScriptOp::Ne;
            else if (s == u"<")
                op = cvxScriptOp::Lt;
            else if (s == u"<=")
                op = cvxScriptOp::Le;
            else if (s == u">")
                op = cvxScriptOp::Gt;
            else if (s == u">=")
                op = cvxScriptOp::Ge;
            else
                break;
            const Tok at = cur();
            advance();
            left = binary(op, at, std::move(left), additive());
        }
        return left;
    }

    std::unique_ptr<Expr> additive()
    {
        auto left = multiplicative();
        while (isSymbol(u"+") || isSymbol(u"-")) {
            const Tok at = cur();
            const auto op = isSymbol(u"+") ? cvxScriptOp::Add : cvxScriptOp::Sub;
            advance();
            // The tree so far becomes the left operand, so equal operators group from the left: 10
            // - 4 - 3 is (10 - 4) - 3, which is 3.
            left = binary(op, at, std::move(left), multiplicative());
        }
        return left;
    }

    std::unique_ptr<Expr> multiplicative()
    {
        auto left = unary();
        // Mod is a word and the others are symbols, but all four share one level. 7 + 9 Mod 4 * 2
        // is 7 + ((9 Mod 4) * 2), which is 9.
        while (true) {
            cvxScriptOp op;
            if (isSymbol(u"*"))
                op = cvxScriptOp::Mul;
            else if (isSymbol(u"/"))
                op = cvxScriptOp::Div;
            else if (isSymbol(u"\\"))
                op = cvxScriptOp::IntDiv;
            else if (isWord(u"mod"))
                op = cvxScriptOp::Mod;
            else
                break;
            const Tok at = cur();
            advance();
            left = binary(op, at, std::move(left), unary());
        }
        return left;
    }

    std::unique_ptr<Expr> unary()
    {
        // The sign is taken before the power, so it covers all of it: -2 ^ 2 is -(2 ^ 2), which is
        // -4. A plus adds no node. Repeated signs recurse here directly and are counted for that
        // reason.
        if (isSymbol(u"-") || isSymbol(u"+")) {
            Nest nest(*this);
            const Tok at = cur();
            const bool minus = isSymbol(u"-");
            advance();
            auto operand = unary();
            if (!minus)
                return operand;
            auto e = node(Expr::Kind::Unary, at);
            e->op = cvxScriptOp::Neg;
            e->args.push_back(std::move(operand));
            return e;
        }
        auto left = postfix();
        // Powers group from the left as well: 2 ^ 3 ^ 2 is (2 ^ 3) ^ 2, which is 64.
        while (isSymbol(u"^")) {
            const Tok at = cur();
            advance();
            left = binary(cvxScriptOp::Pow, at, std::move(left), postfixSigned());
        }
        return left;
    }

    // Allows a minus in the exponent, as in 2 ^ -1. It does not read a further ^ itself, so 2 ^ -1
    // ^ 2 is (2 ^ -1) ^ 2.
    std::unique_ptr<Expr> postfixSigned()
    {
        if (isSymbol(u"-")) {
            Nest nest(*this);
            const Tok at = cur();
            advance();
            auto e = node(Expr::Kind::Unary, at);
            e->op = cvxScriptOp::Neg;
            e->args.push_back(postfixSigned());
            return e;
        }
        return postfix();
    }

    std::unique_ptr<Expr> postfix()
    {
        auto e = primary();
        while (true) {
            if (isSymbol(u"(")) {
                // Only a name or a member can be called. In "f(1)(2)" the first pair has turned
                // the name into a Call, so the second reports NotAFunction. A member keeps its
                // kind, so "a.b(1)(2)" is caught by the parenthesised test instead.
                if (e->kind != Expr::Kind::Name && e->kind != Expr::Kind::Member)
                    fail(cvxScriptCode::NotAFunction);
                if (e->parenthesised)
                    fail(cvxScriptCode::Syntax);
                Nest nest(*this);
                advance();
                if (e->kind == Expr::Kind::Name)
                    e->kind = Expr::Kind::Call;
                // Tells "a.b()" from "a.b", as neither has arguments, and keeps callArguments from
                // adding more.
                e->parenthesised = true;
                if (!isSymbol(u")")) {
                    do {
                        e->args.push_back(expression());
                    } while (acceptSymbol(u","));
                }
                if (!acceptSymbol(u")"))
                    fail(atLineEnd() ? cvxScriptCode::TooFewParentheses : cvxScriptCode::Syntax);
                continue;
            }
            if (isSymbol(u".")) {
                const Tok at = cur();
                advance();
                // There is no test for reserved words, so a member may be called x.next.
                if (cur().kind != Tok::Kind::Word)
                    fail(cvxScriptCode::Syntax);
                auto m = node(Expr::Kind::Member, at);
                m->name = cur().text;
                advance();
                // The chain grows outwards: in "a.b.c" the outer node is c, its object is b, and
                // the object of b is a.
                m->object = std::move(e);
                e = std::move(m);
                continue;
            }
            break;
        }
        return e;
    }

    std::unique_ptr<Expr> primary()
    {
        const Tok at = cur();
        switch (at.kind) {
        case Tok::Kind::Integer: {
            advance();
            auto e = node(Expr::Kind::Literal, at);
            e->literal = cvxScriptValue::integer(at.integer);
            return e;
        }
        case Tok::Kind::Double: {
            advance();
            auto e = node(Expr::Kind::Literal, at);
            e->literal = cvxScriptValue::real(at.real);
            return e;
        }
        case Tok::Kind::String: {
            advance();
            auto e = node(Expr::Kind::Literal, at);
            e->literal = cvxScriptValue::string(at.text);
            return e;
        }
        case Tok::Kind::Symbol:
            if (at.text == u"(") {
                Nest nest(*this);
                advance();
                auto e = expression();
                if (!acceptSymbol(u")"))
                    fail(atLineEnd() ? cvxScriptCode::TooFewParentheses : cvxScriptCode::Syntax);
                // "(a)(1)" is no call
                auto wrap = node(Expr::Kind::Unary, at);
                // unary() makes no node for a plus sign, so within this parser a Unary node with
                // Add comes only from parentheses.
                wrap->op = cvxScriptOp::Add; // no-op wrapper, unwrapped by the checker
                wrap->args.push_back(std::move(e));
                wrap->parenthesised = true;
                return wrap;
            }
            if (at.text == u")")
                fail(cvxScriptCode::TooManyParentheses);
            fail(cvxScriptCode::Syntax);
        case Tok::Kind::Word: {
            // Both words are in the reserved list, so they have to be handled before the test
            // below refuses them.
            if (isWord(u"true") || isWord(u"false")) {
                advance();
                auto e = node(Expr::Kind::Literal, at);
                e->literal = cvxScriptValue::boolean(isWord(at, u"true"));
                return e;
            }
            if (cvxScriptIsReserved(at.text))
                fail(cvxScriptCode::Syntax);
            advance();
            auto e = node(Expr::Kind::Name, at);
            e->name = at.text;
            return e;
        }
        // Newline and End get here: the line stopped where an operand was needed, as in "x = 1 +".
        default:
            fail(cvxScriptCode::Syntax);
        }
    }

    // Held by reference, so the list must outlive the parser. It must not be empty and must end in
    // End, as cvxScriptTokenize leaves it, because cur() checks nothing.
    const std::vector<Tok>& m_t;
    size_t m_p = 0;
    int m_depth = 0;
    int m_nestingLimit;
    // The caller's list. Entries are only appended, so errors already in it stay.
    std::vector<cvxScriptLexError>& m_errors;
    cvxScriptProgram* m_program = nullptr;
    // The loops around the cursor, innermost last. If and Select are not listed, so a bare Exit
    // inside them goes to the loop around them.
    std::vector<LoopKind> m_loops;
    // None while the main level is parsed.
    LoopKind m_method = LoopKind::None;
    bool m_inline = false;
};

} // namespace

bool cvxScriptIsReserved(const QString& word)
{
    return reservedWords().contains(word.toLower());
}

// The result is never null; a source with errors gives a program without the statements that
// failed. If the lexer filled the same error list, its entries come first, so the list as a whole
// need not be in line order.
std::unique_ptr<cvxScriptProgram> cvxScriptParse(const std::vector<cvxScriptToken>& tokens, int nestingLimit,
                                                 std::vector<cvxScriptLexError>& errors)
{
    return Parser(tokens, nestingLimit, errors).run();
}
