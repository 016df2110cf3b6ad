/*
 * Turns numeric compiler codes into English sentences and decides, then words, the refusal of a
 * script that needs a newer program. Errors and warnings are numbered separately, so each has its
 * own constant table and lookup, and the caller must know which kind of code it holds. The list of
 * error codes is derived from the error table, so the table is the one place to edit when a code
 * is added. The version check and the refusal message are independent of the tables and of each
 * other: the message is built without testing the version, which is up to the caller.
 */
#include "cvxScriptErrors.h"

#include "CommunTextes.h"
#include "cvxVersionCompare.h"
#include "lsRechercheInternet.h"

#include <QHash>
#include <QList>

#include <algorithm>

namespace cvxScriptErrors {

namespace {

// Built on first use, never changed afterwards.
const QHash<qint64, QString>& errorTable()
{
    // A function-local static is initialised by the first call, and C++ runs that initialisation
    // once even when several threads arrive together. It also spares the table from depending on
    // the order in which globals of different source files are built. Each key must appear once:
    // QHash inserts the list in order, so a repeated key would silently replace the earlier
    // sentence. Two codes may share a sentence, as 45 and 46 do, so a sentence can't be turned
    // back into its code.
    static const QHash<qint64, QString> table{
        {1, QStringLiteral("Syntax does not make sense.")},
        {2, QStringLiteral("Type mismatch.")},
        {5, QStringLiteral("The parser's internal stack has overflowed.")},
        {6, QStringLiteral("Too many parameters for this function.")},
        {7, QStringLiteral("Not enough parameters for this function call.")},
        {8, QStringLiteral("Wrong number of parameters for this function call.")},
        {9, QStringLiteral("Parameters are incompatible with this function.")},
        {10, QStringLiteral("Assignment of an incompatible data type.")},
        {11, QStringLiteral("Undefined identifier.")},
        {12, QStringLiteral("Undefined operator.")},
        {13, QStringLiteral("Logic operations require Boolean operands.")},
        {14, QStringLiteral("Array bounds must be integers.")},
        {15, QStringLiteral("Can't call a non-function.")},
        {16, QStringLiteral("Can't get an element from something that isn't an array.")},
        {17, QStringLiteral("Not enough subscripts for this array's dimensions.")},
        {18, QStringLiteral("Too many subscripts for this array's dimensions.")},
        {19, QStringLiteral("Can't assign an entire array.")},
        {20, QStringLiteral("Can't use an entire array in an expression.")},
        {21, QStringLiteral("Can't pass an expression as a ByRef parameter.")},
        {22, QStringLiteral("Duplicate identifier.")},
        {23, QStringLiteral("The backend code generator failed.")},
        {24, QStringLiteral("Ambiguous call to overloaded method.")},
        {25, QStringLiteral("Multiple inheritance is not allowed.")},
        {26, QStringLiteral("Cannot create an instance of an interface.")},
        {27, QStringLiteral("Cannot implement a class as though it were an interface.")},
        {28, QStringLiteral("Cannot inherit from something that is not a class.")},
        {29, QStringLiteral("This class does not fully implement the specified interface.")},
        {30, QStringLiteral("Event handlers cannot live outside of a class.")},
        {31, QStringLiteral("It is not legal to ignore the result of a function call.")},
        {32, QStringLiteral("Can't use \"Self\" keyword outside of a class.")},
        {33, QStringLiteral("Can't use \"Me\" keyword outside of a class.")},
        {34, QStringLiteral("Can't return a value from a Sub.")},
        {35, QStringLiteral("An exception object required here.")},
        {36, QStringLiteral(
                 "The function declares a different return type than the interface function it is implementing.")},
        {37, QStringLiteral("The function declares a different return type than the function in its superclass that "
                            "it's overriding.")},
        {38, QStringLiteral(
                 "The method uses the \"Handles\" clause to specify that it is an event handler, but the method cannot "
                 "handle events. For example, the method may not be in a class or may be a shared method.")},
        {39, QStringLiteral("The method uses the \"Handles\" clause but specifies an event that does not exist.")},
        {40, QStringLiteral("Destructors can't have parameters.")},
        {41, QStringLiteral("Can't use \"Super\" keyword outside of a class.")},
        {42, QStringLiteral("Can't use \"Super\" keyword in a class that has no parent.")},
        {43, QStringLiteral("This #else does not have a matching #if preceding it.")},
        {44, QStringLiteral("This #endif does not have a matching #if preceding it.")},
        {45, QStringLiteral("Only Boolean constants can be used with #if.")},
        {46, QStringLiteral("Only Boolean constants can be used with #if.")},
        {47, QStringLiteral("The variable specified after the Next statement does not match the loop's counter "
                            "variable. For example, if you declare the For loop as using \"i\" as its counter, the "
                            "loop must end in \"Next\" or \"Next i\".")},
        {48, QStringLiteral("The size of an array must be a constant or number.")},
        {49, QStringLiteral("You can't pass an array to an external function.")},
        {50, QStringLiteral("External functions cannot use objects as parameters.")},
        {51, QStringLiteral("External functions cannot use ordinary strings as parameters. Use CString, PString, "
                            "WString, or CFStringRef instead.")},
        {52, QStringLiteral("This kind of array can not be sorted.")},
        {53, QStringLiteral("This property is protected. It can only be used from within its class.")},
        {54, QStringLiteral("This method is protected. It can only be called from within its class.")},
        {55, QStringLiteral("This local variable or constant has the same name as a Declare in this method. You must "
                            "resolve this conflict.")},
        {56, QStringLiteral(
                 "This global variable has the same name as a global function. You must resolve this conflict.")},
        {57, QStringLiteral("This property has the same name as a method. You must resolve this conflict.")},
        {58, QStringLiteral("This property has the same name as an event. You must resolve this conflict.")},
        {59, QStringLiteral("This global variable has the same name as a class. You must resolve this conflict.")},
        {60, QStringLiteral("This global variable has the same name as a module. You must change one of them.")},
        {61, QStringLiteral(
                 "This local variable or parameter has the same name as a constant. You must resolve this conflict.")},
        {62, QStringLiteral("This identifier is reserved and can't be used as a variable or property name.")},
        {63, QStringLiteral("There is no class with this name.")},
        {64, QStringLiteral("The library name must be a string constant.")},
        {65, QStringLiteral("This Declare Function statement is missing its return type.")},
        {66, QStringLiteral("You can't use the New operator with this class.")},
        {67, QStringLiteral("This method doesn't return a value.")},
        {68, QStringLiteral("End quote missing.")},
        {69, QStringLiteral("A class cannot be its own superclass.")},
        {70, QStringLiteral("Cannot assign a value to this property.")},
        {71, QStringLiteral("Cannot get this property's value.")},
        {72, QStringLiteral("The If statement is missing its condition.")},
        {73, QStringLiteral(
                 "The current function must return a value, but this Return statement does not specify any value.")},
        {74, QStringLiteral("A method parameter has options that are mutually exclusive. For example, the \"ByRef\" "
                            "and \"ByVal\" options cannot be used together.")},
        {75, QStringLiteral("This parameter option has already been specified. For example, this occurs if you declare "
                            "a parameter as \"ByRef ByRef i As Integer\".")},
        {76, QStringLiteral("A parameter passed by reference cannot have a default value.")},
        {77, QStringLiteral("A ParamArray cannot have a default value.")},
        {78, QStringLiteral("An Assigns parameter cannot have a default value.")},
        {79, QStringLiteral("An Extends parameter cannot have a default value.")},
        {80, QStringLiteral("Only the first parameter may use the Extends option.")},
        {81, QStringLiteral("Only the last parameter may use the Assigns option.")},
        {82, QStringLiteral("An ordinary parameter cannot follow a ParamArray.")},
        {83, QStringLiteral("Only one parameter may use the Assigns option.")},
        {84, QStringLiteral("Only one parameter may use the ParamArray option.")},
        {85, QStringLiteral("A ParamArray cannot have more than one dimension.")},
        {86, QStringLiteral("The keyword \"Then\" is expected after this If statement's condition.")},
        {88, QStringLiteral("Constants must be defined with constant values.")},
        {89, QStringLiteral("Illegal use of the Call keyword.")},
        {90, QStringLiteral("No cases may follow the Else block.")},
        {91, QStringLiteral("A computed property can only contain \"Get\" and \"Set\" blocks")},
        {92, QStringLiteral("A computed property getter or setter block ends with the wrong \"end\" line. For example, "
                            "if you start the block with \"Get\", it must end with \"End Get\".")},
        {93, QStringLiteral("Duplicate method definition.")},
        {94, QStringLiteral("The library name for this declaration is blank.")},
        {95, QStringLiteral("This If statement is missing an End If statement.")},
        {96, QStringLiteral("This Select Case statement is missing an End Select statement.")},
        {97, QStringLiteral("This For loop is missing its Next statement.")},
        {98, QStringLiteral("This While loop is missing its Wend statement.")},
        {99, QStringLiteral("This Try statement is missing an End Try statement.")},
        {100, QStringLiteral("This Do loop is missing its Loop statement.")},
        {101, QStringLiteral("Too few parentheses.")},
        {102, QStringLiteral("Too many parentheses.")},
        {103, QStringLiteral("The Continue statement only works inside a loop.")},
        {104, QStringLiteral("There is no (%1) block to (%2) here.")},
        {105, QStringLiteral("Shared methods cannot access instance properties.")},
        {106, QStringLiteral("Shared methods cannot access instance methods.")},
        {107, QStringLiteral("Shared computed property accessors cannot access instance properties.")},
        {108, QStringLiteral("Shared computed property accessors cannot access instance methods.")},
        {109,
         QStringLiteral("The Constructor of this class is protected, and can only be called from within this class.")},
        {110, QStringLiteral("This String field needs to specify its length.")},
        {111, QStringLiteral("Structures cannot contain fields of this type.")},
        {112, QStringLiteral("Structures cannot contain multidimensional arrays.")},
        {113, QStringLiteral("Enumerated types can only contain integers.")},
        {114, QStringLiteral("An enumerations cannot be defined in terms of another enumeration.")},
        {115, QStringLiteral("This is a constant; its value can't be changed.")},
        {116, QStringLiteral("A String field must be at least 1 byte long.")},
        {117, QStringLiteral("The storage size specifier only applies to String fields.")},
        {118, QStringLiteral("A Structure cannot contain itself.")},
        {119, QStringLiteral("A structure is not a class, and cannot be instantiated with New.")},
        {120, QStringLiteral("An enumeration is not a class, and cannot be instantiated with New.")},
        {121, QStringLiteral("This type is private, and can only be used within its module.")},
        {122, QStringLiteral("Class members cannot be global.")},
        {123, QStringLiteral("Module members must be public or private; they cannot be protected.")},
        {124, QStringLiteral("Members of inner modules cannot be global.")},
        {125, QStringLiteral("A Dim statement creates only one new object at a time.")},
        {126, QStringLiteral("A constant was expected here, but this is some other kind of expression.")},
        {127, QStringLiteral("This module is private, and can only be used within its containing module.")},
        {128, QStringLiteral("Duplicate property definition.")},
        {129, QStringLiteral("This datatype cannot be used as an array element.")},
        {130, QStringLiteral("Delegate parameters cannot be optional.")},
        {131, QStringLiteral("Delegates cannot use Extends, Assigns, or ParamArray.")},
        {132, QStringLiteral("The Declare statement is illegal in ZkScript.")},
        {133, QStringLiteral("It is not legal to dereference a Ptr value in an ZkScript.")},
        {134, QStringLiteral("Delegate creation from Ptr values is not allowed in ZkScript.")},
        {135, QStringLiteral("Delegate constant definition.")},
        {136, QStringLiteral("Ambiguous interface method implementation.")},
        {137, QStringLiteral("Illegal explicit interface method implementation. The class does not claim to implement "
                             "this interface.")},
        {138, QStringLiteral("The interface does not declare this method.")},
        {139, QStringLiteral("This method contains a #If without a closing #endif statement.")},
        {140, QStringLiteral("This interface contains a cyclical interface aggregation.")},
        {141, QStringLiteral("The Extends modifier cannot be used on a class method.")},
        {142, QStringLiteral("You cannot assign a non-value type to a value.")},
        {143, QStringLiteral("Duplicate attribute name.")},
        {144, QStringLiteral("Delegates cannot return structures.")},
        {145, QStringLiteral("You cannot use AddressOf on this method. Possible causes include using AddressOf on "
                             "event declarations or soft declares.")},
        {146, QStringLiteral(
                  "You cannot use an Operator_Convert method to perform a convert-to operation on an interface.")},
        {147, QStringLiteral("The ElseIf statement is missing its condition.")},
        {148, QStringLiteral("This type cannot be used as an explicit constant type.")},
        {149, QStringLiteral("Recursive constant declaration error.")},
        {150, QStringLiteral("Custom error created using \"Error\" pragma.")},
        {151, QStringLiteral("The second operand to the \"Unused\" pragma must be a local variable or parameter.")},
        {152, QStringLiteral("The maximum units in last position parameter must be a constant.")},
        {153, QStringLiteral("The maximum units in last position parameter is out of range.")},
        {154,
         QStringLiteral(
             "The StructureAlignment attribute's value must be of the following: 1, 2, 4, 8, 16, 32, 64, or 128.")},
        {155, QStringLiteral("Pair creation via the \":\" operator is not allowed in ZkScript.")},
        {156, QStringLiteral("Introspection via the GetTypeInfo operator is not allowed in ZkScript.")},
        {157, QStringLiteral("The For statement is missing its condition.")},
        {158, QStringLiteral("The While statement is missing its condition.")},
        {159, QStringLiteral("Unsigned integer used in negative step loops can cause an infinite loop.")},
        {160, QStringLiteral("Only objects can be used with the Is operator")},
        {161, QStringLiteral("Only objects can be used with AddHandler and RemoveHandler.")},
        {162, QStringLiteral("The object you are passing to AddHandler does not have the specified event")},
        {163, QStringLiteral("Converting Delegates to Ptrs is not allowed in ZkScript.")},
        {164, QStringLiteral("WeakAddressOf can only be used on instance methods.")},
        {165, QStringLiteral("Declares directly into the runtime via Lib \"\" are no longer allowed.")},
        {166,
         QStringLiteral("Objective-C declares must have at least one parameter (the target of the message send).")},
        {167, QStringLiteral("The property being declared has a different type than the property it is shadowing.")},
        {168, QStringLiteral("A GoTo statement is trying to jump to a non-existent label.")},
        {169, QStringLiteral("'#pragma warning' requires a warning message.")},
        {170, QStringLiteral("'#pragma error' requires an error message.")},
    };
    // Returned by reference, so a lookup doesn't copy the table. The reference stays valid after
    // the call because the table is static, not a local of this call.
    return table;
}

// Kept apart from the error table because the two numberings overlap: 9 is "Parameters are
// incompatible with this function." as an error and "This local variable is unused." as a warning.
// Merging them under the bare code would lose one sentence for each shared number.
const QHash<qint64, QString>& warningTable()
{
    // Built once on the first warning lookup, independently of the error table, so asking for an
    // error sentence does not build this one. Codes 12 and 13 carry the same sentence on purpose
    // of the numbering: both must stay as keys, or the removed code would read as unknown and give
    // an empty text.
    static const QHash<qint64, QString> table{
        {1, QStringLiteral("This item is deprecated.")},
        {2, QStringLiteral("This item is deprecated, but has a replacement.")},
        {3, QStringLiteral(
                "Old-style constructor methods are no longer supported.  You should use \"Constructor\" instead.")},
        {4, QStringLiteral("Unknown pragma name.")},
        {5, QStringLiteral(
                "Converting between types causes a possible loss of precision, which can lead to unexpected results.")},
        {6,
         QStringLiteral(
             "Converting between types causes the sign information to be lost, which can lead to unexpected results.")},
        {7, QStringLiteral("Performing this comparison on floating-point values can yield unexpected results due to "
                           "their inexact binary representation.")},
        {8, QStringLiteral("Custom warning created using \"Warning\" pragma.")},
        {9, QStringLiteral("This local variable is unused.")},
        {10, QStringLiteral("This method parameter is unused.")},
        {11, QStringLiteral("This event parameter is unused.")},
        {12, QStringLiteral("This property shadows one declared in a superclass.")},
        {13, QStringLiteral("This property shadows one declared in a superclass.")},
    };
    return table;
}

} // namespace

// Does a single hash lookup and leaves formatting to the caller. Code 104 is the one sentence with
// markers: it comes back as "There is no (%1) block to (%2) here." and the caller has to fill in
// both. The other sentences have none, and QString::arg prints a runtime warning when it finds no
// marker to replace, so arguments should be applied for 104 alone.
QString ErrorCodeToString(qint64 code)
{
    // value() yields a default-constructed QString when the key is absent and adds nothing to the
    // table. For example 87 lies between two known codes but gives an empty string. So does 0, the
    // value codeErreur keeps in cvxScriptExecution when no compile error was reported. A caller
    // that shows the text needs its own fallback for the empty case, such as the number itself.
    return errorTable().value(code);
}

// Takes warning codes only; nothing here can detect an error code passed by mistake. Error 11
// would come back as "This event parameter is unused." instead of "Undefined identifier.", while
// error 20 would come back empty.
QString WarningCodeToString(qint64 code)
{
    // An unknown code, for example 0 or 14, takes the same path as in the error lookup: an empty
    // string, no exception and no change to the table. None of the warning sentences has a marker
    // to fill in.
    return warningTable().value(code);
}

// Lets a caller walk through the error sentences without knowing where the numbering has gaps.
// Looping from 1 to 170 would meet the empty texts of 3, 4 and 87; this list holds the 167 codes
// that do have a sentence. Warning codes are not included.
QList<qint64> ErrorCodes()
{
    // keys() builds a new list, so sorting it leaves the shared constant table as it was. Each
    // call makes and sorts its own list; a caller that needs it repeatedly can keep the result, as
    // the table doesn't change while the program runs.
    QList<qint64> codes = errorTable().keys();
    // QHash gives its keys in no defined order, and the order can differ from one run of the
    // program to the next because of its hash seed. Without the sort the result would not be
    // repeatable; with it the list starts 1, 2, 5, 6 and ends at 170.
    std::sort(codes.begin(), codes.end());
    return codes;
}

// Both arguments are QString, so swapping them compiles and reverses the answer: the script's
// minimum comes first, the running program's version second. An empty minimum reads as 0.0.0 and
// so asks for nothing.
bool VersionCinovaxelCompatible(const QString& versionMini, const QString& programVersion)
{
    return !cvxVersionCompare::IsNewer(versionMini, programVersion);
}

// Builds the message and returns it; showing it and not running the script are left to the caller.
// The minimum version is passed on as text, without being parsed or normalised, so a script that
// asks for "6.2" is reported with "6.2" and not "6.2.0".
cvxError RefusVersion(const QString& siteCaption, const QString& versionMini)
{
    // The members are filled by position, so this list depends on the order in which cvxError
    // declares them: the code, the title, the text, then a last member left empty. Code 0 has no
    // entry in the error table, so it can't be taken for one of the compile errors above. The
    // caption goes before the version in the call that composes the text; both are strings, so the
    // compiler would not notice an exchange.
    return {0,
            lsRechercheInternet::kVersionIncompatible(),
            Commun::LibelleDynamique(lsRechercheInternet::kNecessiteCinovaxelVersion(), siteCaption, versionMini),
            {}};
}

} // namespace cvxScriptErrors
