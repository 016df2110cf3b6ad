#pragma once

// The compiled form of a source: a checked syntax tree whose names are already resolved to
// local slots, host members, script functions or built-in functions.

#include "cvxScriptHost.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

// Compile error numbers of the engine.
namespace cvxScriptCode {
constexpr int Syntax = 1;
constexpr int TypeMismatch = 2;
constexpr int StackOverflow = 5;
constexpr int TooManyParameters = 6;
constexpr int NotEnoughParameters = 7;
constexpr int WrongParameterCount = 8;
constexpr int IncompatibleParameters = 9;
constexpr int IncompatibleAssignment = 10;
constexpr int UndefinedIdentifier = 11;
constexpr int UndefinedOperator = 12;
constexpr int LogicNeedsBoolean = 13;
constexpr int ArrayBoundsNotInteger = 14;
constexpr int NotAFunction = 15;
constexpr int NotAnArray = 16;
constexpr int WholeArrayInExpression = 20;
constexpr int DuplicateIdentifier = 22;
constexpr int AmbiguousCall = 24;
constexpr int IgnoredResult = 31;
constexpr int ReturnValueFromSub = 34;
constexpr int NextMismatch = 47;
constexpr int ReservedIdentifier = 62;
constexpr int NoReturnValue = 67;
constexpr int EndQuoteMissing = 68;
constexpr int ReadOnlyProperty = 70;
constexpr int IfWithoutCondition = 72;
constexpr int ReturnWithoutValue = 73;
constexpr int ThenExpected = 86;
constexpr int CaseAfterElse = 90;
constexpr int DuplicateMethod = 93;
constexpr int MissingEndIf = 95;
constexpr int MissingEndSelect = 96;
constexpr int MissingNext = 97;
constexpr int MissingWend = 98;
constexpr int MissingLoop = 100;
constexpr int TooFewParentheses = 101;
constexpr int TooManyParentheses = 102;
constexpr int ContinueOutsideLoop = 103;
constexpr int NoBlockToExit = 104;
constexpr int ConstantAssigned = 115;
constexpr int ConstantExpected = 126;
constexpr int ElseIfWithoutCondition = 147;
constexpr int ForWithoutCondition = 157;
constexpr int WhileWithoutCondition = 158;
} // namespace cvxScriptCode

struct cvxScriptTypeRef
{
    cvxScriptType base = cvxScriptType::Nothing;
    bool array = false;
    bool operator==(const cvxScriptTypeRef&) const = default;
};

enum class cvxScriptBuiltin : unsigned char
{
    Len,
    Left,
    Right,
    Mid,
    InStr,
    Replace,
    ReplaceAll,
    Trim,
    LTrim,
    RTrim,
    Uppercase,
    Lowercase,
    Titlecase,
    Val,
    CDbl,
    Str,
    CStr,
    Chr,
    Asc,
    NthField,
    CountFields,
    Split,
    Join,
    Ubound,
    Abs,
    Floor,
    Ceil,
    Round,
    Min,
    Max,
    StrComp,
    EndOfLine
};

enum class cvxScriptOp : unsigned char
{
    Add,
    Sub,
    Mul,
    Div,
    IntDiv,
    Mod,
    Pow,
    Eq,
    Ne,
    Lt,
    Le,
    Gt,
    Ge,
    And,
    Or,
    Xor,
    Not,
    Neg
};

struct cvxScriptFunction;

struct cvxScriptExpr
{
    enum class Kind : unsigned char
    {
        // as parsed
        Literal,
        Name,
        Call,
        Member,
        Unary,
        Binary,
        // as resolved
        Local,
        LocalElement,
        HostProperty,
        HostCall,
        ScriptCall,
        BuiltinCall,
        ArrayUbound
    };
    Kind kind = Kind::Literal;
    int line = 0;
    int column = 0;
    QString name;
    cvxScriptValue literal;
    cvxScriptOp op = cvxScriptOp::Add;
    bool parenthesised = false; // a call written with parentheses
    std::vector<std::unique_ptr<cvxScriptExpr>> args;
    std::unique_ptr<cvxScriptExpr> object; // the left side of a member

    // filled by the checker
    cvxScriptTypeRef type;
    int slot = -1;
    int hostIndex = -1;
    cvxScriptBuiltin builtin{};
    const cvxScriptFunction* function = nullptr;
};

struct cvxScriptStmt;
using cvxScriptBlock = std::vector<std::unique_ptr<cvxScriptStmt>>;

struct cvxScriptStmt
{
    enum class Kind : unsigned char
    {
        Dim,
        Assign,
        Call,
        If,
        For,
        While,
        Do,
        Exit,
        Continue,
        Return,
        Select,
        ReDim,
        Append,
        Remove
    };
    enum class LoopKind : unsigned char
    {
        None,
        For,
        While,
        Do,
        Sub,
        Function
    };
    Kind kind = Kind::Call;
    int line = 0;
    int column = 0;

    // Dim: one declared name per statement (a Dim of several names makes several statements)
    QString name;
    cvxScriptTypeRef declared;
    int slot = -1;

    std::unique_ptr<cvxScriptExpr> target; // Assign, For counter, ReDim/Append/Remove array
    std::unique_ptr<cvxScriptExpr> value;  // Assign value, Call, Dim init or array bound, Return, For start
    std::unique_ptr<cvxScriptExpr> limit;  // For end
    std::unique_ptr<cvxScriptExpr> step;   // For step
    bool downTo = false;

    // If: conditions[k] guards blocks[k]; a final block without condition is the Else
    // While: conditions[0]; Do: conditions[0] with doTest; Select: conditions are the case values
    std::vector<std::unique_ptr<cvxScriptExpr>> conditions;
    std::vector<cvxScriptBlock> blocks;
    std::vector<int> caseBlock; // Select: index of the block of each case value
    bool hasElse = false;

    // Do: where the test is and whether it loops While (true) or Until (false)
    bool testAtTop = false;
    bool testAtBottom = false;
    bool loopWhile = true;

    LoopKind loop = LoopKind::None; // Exit and Continue: the block they leave
};

struct cvxScriptFunction
{
    QString name;
    int line = 0;
    std::vector<QString> parameterNames;
    std::vector<cvxScriptTypeRef> parameters;
    cvxScriptTypeRef result; // Nothing for a Sub
    bool isFunction = false;
    cvxScriptBlock body;
    int slotCount = 0;
    std::vector<cvxScriptTypeRef> slotTypes;
};

struct cvxScriptProgram
{
    cvxScriptFunction main;
    std::vector<std::unique_ptr<cvxScriptFunction>> functions;
};

// Compiles the source against the host; errors come in source order through report until it
// answers false. Null when the source has errors.
[[nodiscard]] std::unique_ptr<cvxScriptProgram>
cvxScriptCompile(const QString& source, const cvxScriptHost* host, int nestingLimit,
                 const std::function<bool(int line, int column, int code)>& report);

struct cvxScriptRunLimits
{
    qint64 steps;
    qint64 stringLength;
    qint64 producedText;
    qint64 arrayLength;
    int callDepth;
};

// Runs the program; a runtime error comes back as its line and message.
struct cvxScriptRunOutcome
{
    bool ok = true;
    int line = 0;
    QString message;
};
[[nodiscard]] cvxScriptRunOutcome cvxScriptExecute(const cvxScriptProgram& program, const cvxScriptHost* host,
                                                   const cvxScriptRunLimits& limits, const std::atomic<bool>& stop);
