// The failure rules, as the check reads them from the compiler's syntax tree
// (names as the compiler resolves them, through a using, an alias or a macro):
//
// - A catch passes on what it caught: it throws it again, throws or makes a
//   failure of ours or an error record with it, hands it to the log
//   (LogLine, PlatformLog, ShownFailure), or returns it to its caller. "It"
//   is the caught variable, the failure being handled (CurrentExceptionText
//   and its kin), and every value that holds it or a part of it: what an
//   accessor of it gives, a text made from it, a variable, member or
//   container it is put in. A yes or no decided from it (a comparison, a
//   test, a condition) holds none of it: a catch that looks at a code and
//   then drops the cause passes nothing on.
// - A call of ours that it is handed to passes it on when the called
//   function does one of these with the parameter, or with the member it is
//   kept in, except returning: what a call returns is read where the call
//   stands, so an accessor whose result is dropped passes nothing on.
// - A catch that rightly ends silent is a row of kAllowed, named by the
//   function it stands in and the type it catches, with why.
// - Nothing is thrown but a failure of ours.
// - No text goes to the console, nor a window for a person, but through the
//   prompt of platform/ui (and the few places of MayTalk).
// - Each source is read as both configurations build it, with and without
//   NDEBUG (the second time only where it or a header of ours it includes
//   names NDEBUG, the only place they differ for our code), and a break in
//   either counts.
#include "FailureCheck.h"
#include "FailureCheckParse.h"

#include <clang-c/Index.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include <stdlib.h>

namespace nvtest {
namespace {

namespace fs = std::filesystem;


std::vector<CXCursor> Children(CXCursor c)
{
    std::vector<CXCursor> out;
    clang_visitChildren(
        c,
        [](CXCursor child, CXCursor, CXClientData data) {
            static_cast<std::vector<CXCursor>*>(data)->push_back(child);
            return CXChildVisit_Continue;
        },
        &out);
    return out;
}

// "nv::LogLine", "std::cerr", "stderr": the name as the compiler resolved it,
// whatever the code spelt.
std::string QualifiedName(CXCursor c)
{
    std::string name = Text(clang_getCursorSpelling(c));
    for (CXCursor p = clang_getCursorSemanticParent(c);
         !clang_Cursor_isNull(p) && p.kind != CXCursor_TranslationUnit && !clang_isInvalid(p.kind);
         p = clang_getCursorSemanticParent(p)) {
        const std::string part = Text(clang_getCursorSpelling(p));
        // The C library's names stay plain whichever of its namespaces declared them.
        if (part.empty() || part.starts_with("__")) continue;
        name = part + "::" + name;
    }
    return name;
}

// A catch that rightly ends silent: the function it stands in and the type
// it catches ("..." for any), as the compiler names them, and why.
const struct {
    const char* function;
    const char* caught;
    const char* why;
} kAllowed[] = {
    {"nv::OnFailure::~OnFailure<Undo>", "...", "a guard unwinding already: the first failure is the one told"},
    {"nv::DcStateGuard::~DcStateGuard", "...", "a guard unwinding already: the first failure is the one told"},
    {"nv::CException::what", "...", "what() of a failure whose own text cannot be had"},
    {"nv::AppendCauseMessage", "...", "the cause of a failure being made, which says itself"},
    {"nv::CurrentExceptionText", "...", "the log's own text for what it was given"},
    {"nv::CreateFailure", "...", "the status returned is the whole record"},
    {"nv::FormatCompanyFile", "nv::CompanyFileError", "a line that does not read back is written anew"},
    {"nv::JournalGridModel::data", "nv::AmountOverflow", "a product too large: the tip says it"},
    {"nv::JobRun::Run", "nv::FailureAlreadyShown", "shown and logged where it was met"},
    {"nv::JournalGridModel::SetCellText", "nv::JournalError", "a cell refused: its tip is the whole cause"},
    {"nv::emf::Player::Run", "nv::emf::Bad", "a record that fails its checks: the line names it"},
};

// Where a person may be spoken to: the prompt itself, the log before the
// engine's takes it over, build tools, and the viewer's answer to a program
// that starts it as an OLE server, which no person reads.
bool MayTalk(const std::string& file)
{
    return file.starts_with("platform/ui/") || file.find("/tools/") != std::string::npos ||
           file == "platform/core/PlatformLog.cpp" || file == "Viewer/PagelookApp.cpp";
}

// The calls that write to the log what they are given (ShownFailure logs,
// then hands back the text to show).
const std::set<std::string> kLogCalls{"nv::LogLine", "nv::PlatformLog", "nv::ShownFailure"};
// The calls that read the failure being handled.
const std::set<std::string> kCurrentFailure{"nv::CurrentExceptionText", "std::current_exception",
                                            "nv::RecordCurrentException", "nv::CreateFailure"};
// What writes to the console whoever names it.
const std::set<std::string> kConsole{
    "stdout", "stderr", "std::cout", "std::cerr", "std::clog", "std::wcout", "std::wcerr", "std::wclog",
    "printf", "vprintf", "puts", "putchar", "perror", "wprintf", "vwprintf", "putwchar", "psignal", "psiginfo",
    "err", "errx", "warn", "warnx", "verr", "verrx", "vwarn", "vwarnx", "error", "error_at_line", "std::print",
    "std::println", "QMessageLogger", "qt_message_output", "qErrnoWarning", "qt_assert_x"};
// Calls that write to a file descriptor given first: the console's are 1 and 2.
const std::set<std::string> kByDescriptor{"write", "writev", "pwrite", "pwrite64", "dprintf", "vdprintf",
                                          "fdopen", "dup", "dup2", "dup3", "open"};
const char* const kConsolePaths[] = {"/dev/stdout", "/dev/stderr", "/dev/tty", "/dev/console",
                                     "/proc/self/fd/1", "/proc/self/fd/2", "/dev/fd/1", "/dev/fd/2"};
const char* const kDialogs[] = {"QMessageBox", "QErrorMessage", "QInputDialog", "QFileDialog", "QPrintDialog"};

// Where a caught failure goes in one function: to an end (a throw, a
// failure of ours being made, a log call), or into calls of ours whose
// summaries say where their parameter goes (-1: the object called).
struct Flow {
    bool ends = false;
    std::set<std::pair<std::string, int>> calls;
};

// What all sources together tell, resolved once every source is read.
struct Findings {
    std::mutex mutex;
    std::set<std::string> breaks;
    std::map<std::string, std::map<int, Flow>> functions; // by USR, by parameter
    std::map<std::string, Flow> fields;                   // a member it is kept in, by USR
    struct Catch {
        std::string where;
        Flow flow;
    };
    std::map<std::string, Catch> catches; // by where
};

// The parameter index that stands for a member an object keeps.
constexpr int kField = -2;

// Types that carry a failure on whole besides ours: the automation layer's
// error record, which a call hands back to its caller.
const std::set<std::string> kRecords{"nv::ErrorRecord"};

class Checker {
public:
    Checker(const fs::path& root, Findings& findings)
        : root_(root.lexically_normal().generic_string() + "/"), findings_(findings)
    {
    }

    void Run(CXTranslationUnit tu)
    {
        for (CXCursor top : Children(clang_getTranslationUnitCursor(tu)))
            if (!FileOf(top).empty()) Walk(top, clang_getNullCursor(), clang_getNullCursor());
    }

private:
    std::string root_;
    Findings& findings_;
    std::map<std::string, bool> failureTypes_; // by USR
    // Calls of the failure being handled count only inside the catch.
    bool readsCurrent_ = false;
    // Whether a return passes the failure on: in the catch's own function.
    bool returnPasses_ = false;

    // The file below root where the cursor's code stands (a macro's use, not
    // its definition), relative; empty elsewhere.
    std::string FileOf(CXCursor c, unsigned* line = nullptr) const
    {
        CXFile file;
        unsigned l = 0, col = 0, offset = 0;
        clang_getExpansionLocation(clang_getCursorLocation(c), &file, &l, &col, &offset);
        if (line) *line = l;
        if (!file) return {};
        const std::string path = fs::path(Text(clang_getFileName(file))).lexically_normal().generic_string();
        return path.starts_with(root_) ? path.substr(root_.size()) : std::string();
    }

    void Say(CXCursor c, const std::string& what)
    {
        unsigned line = 0;
        const std::string file = FileOf(c, &line);
        if (file.empty()) return;
        std::lock_guard lock(findings_.mutex);
        findings_.breaks.insert(file + ":" + std::to_string(line) + ": " + what);
    }

    CXCursor DeclOf(CXType type)
    {
        type = clang_getCanonicalType(type);
        if (type.kind == CXType_Pointer || type.kind == CXType_LValueReference)
            type = clang_getCanonicalType(clang_getPointeeType(type));
        if (type.kind != CXType_Record) return clang_getNullCursor();
        CXCursor decl = clang_getTypeDeclaration(type);
        if (clang_Cursor_isNull(decl) || decl.kind == CXCursor_NoDeclFound) return clang_getNullCursor();
        const CXCursor def = clang_getCursorDefinition(decl);
        return clang_Cursor_isNull(def) ? decl : def;
    }

    bool IsFailure(CXType type)
    {
        const CXType canonical = clang_getCanonicalType(type);
        if (canonical.kind != CXType_Record) return false;
        const CXCursor decl = DeclOf(canonical);
        if (clang_Cursor_isNull(decl)) return false;
        const std::string usr = Text(clang_getCursorUSR(decl));
        if (auto it = failureTypes_.find(usr); it != failureTypes_.end()) return it->second;
        bool is = QualifiedName(decl) == "nv::Failure";
        for (CXCursor base : Children(decl))
            if (!is && base.kind == CXCursor_CXXBaseSpecifier) is = IsFailure(clang_getCursorType(base));
        return failureTypes_[usr] = is;
    }

    static bool IsFunction(CXCursor c)
    {
        switch (c.kind) {
        case CXCursor_FunctionDecl:
        case CXCursor_CXXMethod:
        case CXCursor_Constructor:
        case CXCursor_Destructor:
        case CXCursor_ConversionFunction:
        case CXCursor_FunctionTemplate:
        case CXCursor_LambdaExpr: return true;
        default: return false;
        }
    }

    static CXCursor BodyOf(CXCursor function)
    {
        CXCursor body = clang_getNullCursor();
        for (CXCursor k : Children(function))
            if (k.kind == CXCursor_CompoundStmt) body = k;
        return body;
    }

    // body: of the function or lambda c stands in; named: the function it
    // stands in, lambdas aside.
    void Walk(CXCursor c, CXCursor body, CXCursor named)
    {
        if (IsFunction(c)) {
            body = BodyOf(c);
            if (c.kind != CXCursor_LambdaExpr) named = c;
            if (!clang_Cursor_isNull(body)) Summarise(c, body);
        }
        switch (c.kind) {
        case CXCursor_CXXThrowExpr: CheckThrow(c); break;
        case CXCursor_CXXCatchStmt: CheckCatch(c, body, named); break;
        default: CheckTalk(c); break;
        }
        for (CXCursor child : Children(c)) Walk(child, body, named);
    }

    void CheckThrow(CXCursor c)
    {
        const std::vector<CXCursor> operand = Children(c);
        if (operand.empty()) return; // throw; passes on what is being handled
        const CXType type = clang_getCursorType(operand[0]);
        if (!IsFailure(type))
            Say(c, "throws " + Text(clang_getTypeSpelling(clang_getCanonicalType(type))) + ", not a failure of ours");
    }

    // --- Catches ---------------------------------------------------------

    // Whether the cursor itself names the caught failure: a variable that
    // holds it or what was made of it, or the failure being handled.
    bool Names(CXCursor k, const std::set<std::string>& held) const
    {
        if (k.kind == CXCursor_DeclRefExpr || k.kind == CXCursor_MemberRefExpr) {
            if (held.count(Text(clang_getCursorUSR(clang_getCursorReferenced(k))))) return true;
            // A member of the object whose method this is.
            return k.kind == CXCursor_MemberRefExpr && held.count("this") && Children(k).empty();
        }
        if (k.kind == CXCursor_CXXThisExpr) return held.count("this") > 0;
        return k.kind == CXCursor_CallExpr && readsCurrent_ &&
               kCurrentFailure.count(QualifiedName(clang_getCursorReferenced(k)));
    }

    // A comparison or a test: its yes or no holds nothing of what it looked at.
    static bool IsTest(const std::string& op)
    {
        return op == "==" || op == "!=" || op == "<" || op == ">" || op == "<=" || op == ">=" || op == "<=>" ||
               op == "&&" || op == "||" || op == "!";
    }

    // Whether the value of c holds the caught failure or a part of it: the
    // failure, what an accessor of it gives, a text or object made from it;
    // not a yes or no decided from it, nor the condition that picks a value.
    bool Carries(CXCursor c, const std::set<std::string>& held)
    {
        if (Names(c, held)) return true;
        const std::vector<CXCursor> kids = Children(c);
        switch (c.kind) {
        case CXCursor_BinaryOperator:
            if (kids.size() == 2 && IsTest(OperatorOf(c, kids[0]))) return false;
            break;
        case CXCursor_UnaryOperator:
            if (FirstToken(c) == "!") return false;
            break;
        case CXCursor_ConditionalOperator:
            return kids.size() == 3 && (Carries(kids[1], held) || Carries(kids[2], held));
        case CXCursor_CallExpr: {
            const std::string spelling = Text(clang_getCursorSpelling(clang_getCursorReferenced(c)));
            if (spelling.starts_with("operator") && IsTest(spelling.substr(8))) return false;
            break;
        }
        default: break;
        }
        return std::any_of(kids.begin(), kids.end(), [&](CXCursor k) { return Carries(k, held); });
    }

    static std::string FirstToken(CXCursor c)
    {
        CXTranslationUnit tu = clang_Cursor_getTranslationUnit(c);
        CXToken* tokens = nullptr;
        unsigned n = 0;
        clang_tokenize(tu, clang_getCursorExtent(c), &tokens, &n);
        std::string first = n ? Text(clang_getTokenSpelling(tu, tokens[0])) : std::string();
        clang_disposeTokens(tu, tokens, n);
        return first;
    }

    static CXCursor Unwrapped(CXCursor e)
    {
        while (e.kind == CXCursor_UnexposedExpr || e.kind == CXCursor_ParenExpr || e.kind == CXCursor_UnaryOperator ||
               e.kind == CXCursor_ArraySubscriptExpr) {
            const std::vector<CXCursor> k = Children(e);
            if (k.empty()) break;
            e = k[0];
        }
        return e;
    }

    // A member of the object whose method runs, when e names one.
    static std::string FieldOf(CXCursor e)
    {
        e = Unwrapped(e);
        if (e.kind != CXCursor_MemberRefExpr) return {};
        const std::vector<CXCursor> k = Children(e);
        if (!k.empty() && Unwrapped(k[0]).kind != CXCursor_CXXThisExpr) return {};
        const CXCursor to = clang_getCursorReferenced(e);
        return to.kind == CXCursor_FieldDecl ? Text(clang_getCursorUSR(to)) : std::string();
    }

    // The variable an expression names (the one whose member it names, or
    // a member of the object whose method runs).
    static std::string Named(CXCursor e)
    {
        if (std::string field = FieldOf(e); !field.empty()) return field;
        e = Unwrapped(e);
        while (e.kind == CXCursor_MemberRefExpr) {
            const std::vector<CXCursor> k = Children(e);
            if (k.empty()) return {};
            e = Unwrapped(k[0]);
        }
        if (e.kind != CXCursor_DeclRefExpr) return {};
        return Text(clang_getCursorUSR(clang_getCursorReferenced(e)));
    }

    // Whether the left side of an assignment is a member of a failure or of
    // an error record.
    bool IntoRecord(CXCursor left)
    {
        left = Unwrapped(left);
        if (left.kind != CXCursor_MemberRefExpr) return IsRecord(clang_getCursorType(left));
        const std::vector<CXCursor> k = Children(left);
        return !k.empty() && IsRecord(clang_getCursorType(k[0]));
    }

    bool IsRecord(CXType type)
    {
        const CXCursor decl = DeclOf(type);
        return !clang_Cursor_isNull(decl) && (kRecords.count(QualifiedName(decl)) || IsFailure(clang_getCursorType(decl)));
    }

    // The operator token of a built-in binary expression.
    static std::string OperatorOf(CXCursor c, CXCursor left)
    {
        CXTranslationUnit tu = clang_Cursor_getTranslationUnit(c);
        CXToken* tokens = nullptr;
        unsigned n = 0;
        clang_tokenize(tu, clang_getCursorExtent(c), &tokens, &n);
        unsigned leftEnd = 0;
        clang_getSpellingLocation(clang_getRangeEnd(clang_getCursorExtent(left)), nullptr, nullptr, nullptr, &leftEnd);
        std::string op;
        for (unsigned i = 0; i < n && op.empty(); ++i) {
            unsigned at = 0;
            clang_getSpellingLocation(clang_getTokenLocation(tu, tokens[i]), nullptr, nullptr, nullptr, &at);
            if (at >= leftEnd && clang_getTokenKind(tokens[i]) == CXToken_Punctuation)
                op = Text(clang_getTokenSpelling(tu, tokens[i]));
        }
        clang_disposeTokens(tu, tokens, n);
        return op;
    }

    static bool IsAssignment(const std::string& op)
    {
        return op.ends_with("=") && op != "==" && op != "!=" && op != "<=" && op != ">=";
    }

    // Follows what `held` names through c, as often as the variables that
    // hold it grow.
    void FollowAll(CXCursor c, std::set<std::string>& held, Flow& flow)
    {
        size_t before;
        do {
            before = held.size();
            Follow(c, held, flow);
        } while (!flow.ends && held.size() != before);
    }

    void Assign(CXCursor left, std::set<std::string>& held, Flow& flow)
    {
        if (IntoRecord(left)) flow.ends = true;
        if (const std::string to = Named(left); !to.empty()) held.insert(to);
        // Kept by the object: where its other methods take it.
        if (const std::string field = FieldOf(left); !field.empty()) flow.calls.insert({field, kField});
    }

    void Follow(CXCursor c, std::set<std::string>& held, Flow& flow)
    {
        if (flow.ends) return;
        const std::vector<CXCursor> kids = Children(c);
        switch (c.kind) {
        case CXCursor_CXXThrowExpr:
            if (kids.empty() || Carries(c, held)) flow.ends = true; // throw; passes it on whole
            break;
        case CXCursor_VarDecl:
            if (Carries(c, held)) held.insert(Text(clang_getCursorUSR(c)));
            break;
        case CXCursor_CXXForRangeStmt:
            if (kids.size() >= 2 && Carries(kids[1], held)) held.insert(Text(clang_getCursorUSR(kids[0])));
            break;
        case CXCursor_ReturnStmt:
            // Handed back by the catch's own function to its caller, which
            // answers for it; what a called function returns is read where
            // the call stands.
            if (returnPasses_ && Carries(c, held)) flow.ends = true;
            break;
        case CXCursor_BinaryOperator:
        case CXCursor_CompoundAssignOperator:
            if (kids.size() == 2 && (c.kind == CXCursor_CompoundAssignOperator || IsAssignment(OperatorOf(c, kids[0]))) &&
                Carries(kids[1], held))
                Assign(kids[0], held, flow);
            break;
        case CXCursor_CallExpr: FollowCall(c, kids, held, flow); break;
        case CXCursor_CXXFunctionalCastExpr:
        case CXCursor_InitListExpr:
            if (IsRecord(clang_getCursorType(c)) && Carries(c, held)) flow.ends = true;
            break;
        default: break;
        }
        for (CXCursor k : kids) Follow(k, held, flow);
    }

    void FollowCall(CXCursor c, const std::vector<CXCursor>& kids, std::set<std::string>& held, Flow& flow)
    {
        const CXCursor callee = clang_getCursorReferenced(c);
        const std::string spelling = Text(clang_getCursorSpelling(callee));
        if (spelling.starts_with("operator") && IsAssignment(spelling.substr(8)) && kids.size() >= 2) {
            // a = b through an operator: the first operand is assigned.
            bool rest = false;
            for (size_t i = 1; i < kids.size() && !rest; ++i) rest = Carries(kids[i], held);
            if (rest) Assign(kids[0], held, flow);
            return;
        }
        const int args = clang_Cursor_getNumArguments(c);
        std::vector<int> read;
        for (int i = 0; i < args; ++i)
            if (Carries(clang_Cursor_getArgument(c, unsigned(i)), held)) read.push_back(i);
        // The object of a member call: its method is given it, and a
        // container it is put in holds it.
        CXCursor object = clang_getNullCursor();
        if (!kids.empty() && kids[0].kind == CXCursor_MemberRefExpr && !Children(kids[0]).empty())
            object = Children(kids[0])[0];
        const bool onHeld = !clang_Cursor_isNull(object) && Carries(object, held);
        if (!clang_Cursor_isNull(object) && !read.empty())
            if (const std::string to = Named(object); !to.empty()) held.insert(to);
        if (read.empty() && !onHeld) return;
        const bool console = MayTalk(FileOf(c)) && (spelling == "fprintf" || spelling == "fputs" || spelling == "operator<<");
        if (!read.empty() && (kLogCalls.count(QualifiedName(callee)) || IsRecord(clang_getCursorType(c)) || console)) {
            flow.ends = true;
            return;
        }
        const std::string usr = Text(clang_getCursorUSR(callee));
        if (usr.empty()) return;
        for (int i : read) flow.calls.insert({usr, i});
        if (onHeld) flow.calls.insert({usr, -1});
    }

    // Where each parameter of a function of ours goes.
    void Summarise(CXCursor function, CXCursor body)
    {
        CXCursor declared = clang_getCanonicalCursor(function);
        const std::string usr = Text(clang_getCursorUSR(declared));
        {
            std::lock_guard lock(findings_.mutex);
            if (usr.empty() || findings_.functions.count(usr)) return;
            findings_.functions[usr];
        }
        std::map<int, Flow> flows;
        int index = 0;
        std::vector<std::pair<int, std::string>> params;
        for (CXCursor k : Children(function))
            if (k.kind == CXCursor_ParmDecl) params.emplace_back(index++, Text(clang_getCursorUSR(k)));
        if (function.kind != CXCursor_FunctionDecl && function.kind != CXCursor_LambdaExpr) params.emplace_back(-1, "this");
        readsCurrent_ = false;
        for (const auto& [i, name] : params) {
            std::set<std::string> held{name};
            FollowAll(body, held, flows[i]);
        }
        // Where the members of its object that it reads go.
        std::set<std::string> fields;
        clang_visitChildren(
            body,
            [](CXCursor k, CXCursor, CXClientData data) {
                if (k.kind == CXCursor_MemberRefExpr)
                    if (std::string field = FieldOf(k); !field.empty())
                        static_cast<std::set<std::string>*>(data)->insert(field);
                return CXChildVisit_Recurse;
            },
            &fields);
        std::map<std::string, Flow> kept;
        for (const std::string& field : fields) {
            std::set<std::string> held{field};
            FollowAll(body, held, kept[field]);
        }
        std::lock_guard lock(findings_.mutex);
        findings_.functions[usr] = std::move(flows);
        for (auto& [field, flow] : kept) {
            Flow& all = findings_.fields[field];
            all.ends = all.ends || flow.ends;
            all.calls.insert(flow.calls.begin(), flow.calls.end());
        }
    }

    void CheckCatch(CXCursor c, CXCursor function, CXCursor named)
    {
        const std::vector<CXCursor> kids = Children(c);
        if (kids.empty()) return;
        unsigned first = 0;
        const std::string file = FileOf(c, &first);
        if (file.empty()) return;
        const bool typed = kids[0].kind == CXCursor_VarDecl;
        const std::string in = clang_Cursor_isNull(named) ? std::string() : QualifiedName(named);
        const std::string caught = typed ? QualifiedName(DeclOf(clang_getCursorType(kids[0]))) : "...";
        if (std::any_of(std::begin(kAllowed), std::end(kAllowed),
                        [&](const auto& a) { return in == a.function && caught == a.caught; }))
            return;
        const std::string where = file + ":" + std::to_string(first) + ": a catch of " + caught + " in " + in;
        std::set<std::string> held;
        if (kids[0].kind == CXCursor_VarDecl && !Text(clang_getCursorSpelling(kids[0])).empty())
            held.insert(Text(clang_getCursorUSR(kids[0])));
        Flow flow;
        if (kids[0].kind == CXCursor_VarDecl && QualifiedName(DeclOf(clang_getCursorType(kids[0]))) == "std::bad_alloc") {
            // Memory ran short: the type is the whole cause, and a status or
            // line that says so tells all of it.
            flow.ends = Ends(kids.back());
        }
        readsCurrent_ = true;
        returnPasses_ = true;
        FollowAll(kids.back(), held, flow);
        readsCurrent_ = false;
        // What the catch put into the function's own variables, followed on
        // through the rest of the function.
        if (!flow.ends && !clang_Cursor_isNull(function)) FollowAll(function, held, flow);
        returnPasses_ = false;
        std::lock_guard lock(findings_.mutex);
        findings_.catches[where] = {where, std::move(flow)};
    }

    // Whether a handler returns, throws or logs at all.
    static bool Ends(CXCursor body)
    {
        bool ends = false;
        clang_visitChildren(
            body,
            [](CXCursor k, CXCursor, CXClientData data) {
                bool& e = *static_cast<bool*>(data);
                e = k.kind == CXCursor_ReturnStmt || k.kind == CXCursor_CXXThrowExpr ||
                    (k.kind == CXCursor_CallExpr && kLogCalls.count(QualifiedName(clang_getCursorReferenced(k))));
                return e ? CXChildVisit_Break : CXChildVisit_Recurse;
            },
            &ends);
        return ends;
    }

    // --- Text for a person ----------------------------------------------

    void CheckTalk(CXCursor c)
    {
        const bool ref = c.kind == CXCursor_DeclRefExpr || c.kind == CXCursor_CallExpr ||
                         c.kind == CXCursor_TypeRef || c.kind == CXCursor_MemberRefExpr ||
                         c.kind == CXCursor_TemplateRef;
        if (!ref && c.kind != CXCursor_StringLiteral) return;
        const std::string file = FileOf(c);
        if (file.empty() || MayTalk(file)) return;
        if (c.kind == CXCursor_StringLiteral) {
            const std::string literal = Text(clang_getCursorSpelling(c));
            for (const char* path : kConsolePaths)
                if (literal == "\"" + std::string(path) + "\"") Say(c, "console text: " + literal);
            return;
        }
        const CXCursor to = clang_getCursorReferenced(c);
        if (clang_Cursor_isNull(to)) return;
        std::string name = QualifiedName(to);
        if (name.starts_with("std::") && !kConsole.count(name) && kConsole.count(name.substr(5))) name = name.substr(5);
        const std::string owner = QualifiedName(clang_getCursorSemanticParent(to));
        if (kConsole.count(name) || kConsole.count(owner)) {
            Say(c, "console text: " + name);
            return;
        }
        for (const char* dialog : kDialogs)
            if (name == dialog || owner == dialog) Say(c, std::string("a window for a person outside the prompt: ") + dialog);
        if (c.kind != CXCursor_CallExpr) return;
        const std::string spelling = Text(clang_getCursorSpelling(to));
        if (clang_Cursor_getNumArguments(c) < 1) return;
        if (to.kind == CXCursor_Constructor && owner == "QDebug" &&
            Text(clang_getTypeSpelling(clang_getCursorType(clang_Cursor_getArgument(c, 0)))) == "QtMsgType")
            Say(c, "console text: QDebug");
        if (!kByDescriptor.count(spelling)) return;
        CXEvalResult value = clang_Cursor_Evaluate(clang_Cursor_getArgument(c, 0));
        if (!value) return;
        if (clang_EvalResult_getKind(value) == CXEval_Int) {
            const long long fd = clang_EvalResult_getAsLongLong(value);
            if (fd == 1 || fd == 2) Say(c, "console text: " + spelling + " on descriptor " + std::to_string(fd));
        }
        clang_EvalResult_dispose(value);
    }
};

// Whether a call's parameter leads to an end, through the calls it is given to.
bool Reaches(const Findings& f, const std::pair<std::string, int>& call, std::set<std::pair<std::string, int>>& seen)
{
    if (!seen.insert(call).second) return false;
    if (call.second == kField) {
        const auto field = f.fields.find(call.first);
        return field != f.fields.end() &&
               (field->second.ends || std::any_of(field->second.calls.begin(), field->second.calls.end(),
                                                  [&](const auto& next) { return Reaches(f, next, seen); }));
    }
    const auto fn = f.functions.find(call.first);
    if (fn == f.functions.end()) return false;
    const auto param = fn->second.find(call.second);
    if (param == fn->second.end()) return false;
    if (param->second.ends) return true;
    return std::any_of(param->second.calls.begin(), param->second.calls.end(),
                       [&](const auto& next) { return Reaches(f, next, seen); });
}

// The source's flags with NDEBUG the other way.
SourceToCheck OtherConfiguration(const SourceToCheck& s)
{
    SourceToCheck other{s.file, {}};
    bool release = false;
    for (const std::string& a : s.args) {
        if (a == "-DNDEBUG" || a.starts_with("-DNDEBUG=")) release = true;
        else other.args.push_back(a);
    }
    if (!release) other.args.push_back("-DNDEBUG");
    return other;
}

} // namespace

FailureCheckResult CheckFailures(const std::vector<SourceToCheck>& sources, const fs::path& root)
{
    // Each source as the build reads it, then, where it tests NDEBUG, as the
    // other configuration does: what one leaves out the other reads.
    std::vector<SourceToCheck> both = sources;
    for (const SourceToCheck& s : sources)
        if (SaysNdebug(s.file, root)) both.push_back(OtherConfiguration(s));
    const GroupedParser parser(both, root);
    Findings findings[2];
    std::mutex mutex;
    std::set<std::string> unreadable;
    InParallel(both.size(), [&](CXIndex index, size_t i) {
        CXTranslationUnit tu = nullptr;
        const std::string error = parser.Parse(index, i, &tu);
        if (!error.empty()) {
            std::lock_guard lock(mutex);
            unreadable.insert(both[i].file.string() + ": " + error);
        } else {
            Checker(root, findings[i / sources.size()]).Run(tu);
        }
        if (tu) clang_disposeTranslationUnit(tu);
    });
    // What the sources read once say serves the other configuration too.
    findings[1].functions.insert(findings[0].functions.begin(), findings[0].functions.end());
    findings[1].fields.insert(findings[0].fields.begin(), findings[0].fields.end());
    std::set<std::string> breaks;
    for (Findings& f : findings) {
        for (const auto& [where, c] : f.catches) {
            std::set<std::pair<std::string, int>> seen;
            if (!c.flow.ends && std::none_of(c.flow.calls.begin(), c.flow.calls.end(),
                                             [&](const auto& call) { return Reaches(f, call, seen); }))
                f.breaks.insert(where + ", whose failure reaches no throw, no failure of ours, no log call and no return");
        }
        breaks.insert(f.breaks.begin(), f.breaks.end());
    }
    return {{breaks.begin(), breaks.end()}, {unreadable.begin(), unreadable.end()}};
}

} // namespace nvtest
