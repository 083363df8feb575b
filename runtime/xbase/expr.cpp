// The expression compiler: a recursive-descent parser straight over the text into a tree of nodes, each node a
// small object with a virtual eval(). Names are resolved as far as possible while compiling (functions to their
// registry entry, variables to their slot, block parameters to (level, index)); field references resolve to a field
// slot on first use and keep it until the table layer's generation changes.
#include "runtime/xbase/expr.hpp"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "runtime/format/number.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/area_positions.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "runtime/xbase/expr_ops.hpp"
#include "runtime/xbase/memvar.hpp"
#include "runtime/xbase/sets.hpp"

namespace rt {

namespace expr_detail {

// ---- block parameter environments -------------------------------------------------------------------------------

struct Env {
    // Exactly as long as the block's parameter list: CompiledBlock::call cuts or pads the
    // arguments to that length, so ParamRef indexes it without a check. It views either the
    // caller's own slots or `own`.
    std::span<Value> locals;
    std::vector<Value> own;  // storage when the caller gave fewer arguments or when the env is captured
    // The environment of the enclosing block, null for a block that is not nested. Holding it
    // shared keeps the outer parameters alive after the outer call has returned.
    std::shared_ptr<Env> parent;
    std::shared_ptr<Env>* self = nullptr;  // set when the env lives on the heap (a nested block may capture it)
};

namespace {
// The environment of the block now running, set and put back by CompiledBlock::call. It and its
// neighbours are plain globals without a lock, so evaluation is for one thread at a time.
Env* g_env = nullptr;
int g_call_depth = 0;

// Macros and blocks can call themselves (x := "&x"); stop with an error long before the stack runs out.
struct CallDepth {
    // Macro evaluations and block calls share this count: the 1000th nested entry passes, the
    // 1001st is refused. The count is taken back by hand before the throw because a constructor
    // that throws gets no destructor call, and the limit would otherwise shrink by one with each
    // refusal.
    CallDepth() {
        if (++g_call_depth > 1000) {
            --g_call_depth;
            throw_error(EG_COMPLEXITY, 1100, "Too many nested calls", "EVAL");
        }
    }
    ~CallDepth() { --g_call_depth; }
};
// Set while a block on the heap path runs and empty during the fast path. BlockLit hands it to
// nested blocks as their parent.
std::shared_ptr<Env> g_env_shared;  // the heap env currently running, when there is one
}  // namespace

// ---- nodes ------------------------------------------------------------------------------------------------------

struct Node {
    virtual ~Node() = default;
    virtual Value eval() = 0;
    virtual bool assignable() const { return false; }
    // A backstop: the parser and CompiledExpr::assign_to ask assignable() first, so that a bad
    // target is refused before anything is stored.
    virtual void assign(Value) { throw_error(EG_SYNTAX, base_sub::kSyntax, "Syntax error", ":="); }
};

using NodePtr = std::unique_ptr<Node>;

namespace {

[[noreturn]] void no_variable(const std::string& name) {
    throw_error(EG_NOVAR, base_sub::kNoVariable, "Variable does not exist", name);
}

// For references that cannot do without tables. NameRef calls workarea_access() itself instead, so
// that plain variables still work when there is no table layer.
WorkAreaAccess& need_workareas(const std::string& name) {
    WorkAreaAccess* wa = workarea_access();
    if (!wa) throw_error(EG_NOALIAS, base_sub::kNoAlias, "No table layer", name);
    return *wa;
}

struct Const final : Node {
    Value v;
    explicit Const(Value x) : v(std::move(x)) {}
    Value eval() override { return v; }
};

// A field reference with an alias known when compiling ("" = the current area).
struct FieldRef final : Node {
    std::string alias;  // upper case; empty for FIELD->X and bare names
    std::string name;   // upper case
    std::uint64_t gen = 0;
    // -1 matches neither 0, the key used with an alias, nor a positive area number, so the first
    // use resolves whatever the starting generation is.
    int cur = -1;
    int area = 0;
    int slot = -1;

    FieldRef(std::string a, std::string n) : alias(std::move(a)), name(std::move(n)) {}

    // Resolves (area, slot); false when there is no such field.
    bool resolve(WorkAreaAccess& wa) {
        // The cached slot is valid for one generation and one key. A bare or FIELD-> name depends
        // on the selected area, so that area is its key; a fixed alias does not, so its key stays
        // 0 and selecting another area does not force a new look-up.
        int c = alias.empty() ? wa.current_area() : 0;
        // A miss is remembered too (slot -1), so a name that is no field costs one look-up per
        // generation and area rather than one per evaluation.
        if (gen == wa.generation() && cur == c) return slot >= 0;
        gen = wa.generation();
        cur = c;
        area = alias.empty() ? c : wa.resolve_alias(alias);
        slot = area > 0 ? wa.field_slot(area, name) : -1;
        return slot >= 0;
    }
    // Called after resolve() has failed, to tell the two causes apart: an unknown alias gives a
    // no-alias error, while a known alias or the current area without such a field gives the
    // no-variable error.
    void fail(WorkAreaAccess& wa) {
        if (!alias.empty() && wa.resolve_alias(alias) == 0)
            throw_error(EG_NOALIAS, base_sub::kNoAlias, "Alias does not exist", alias);
        no_variable(name);
    }
    Value eval() override {
        WorkAreaAccess& wa = need_workareas(name);
        if (!resolve(wa)) fail(wa);
        Value out;
        wa.read_field(area, slot, out);
        return out;
    }
    bool assignable() const override { return true; }
    void assign(Value v) override {
        WorkAreaAccess& wa = need_workareas(name);
        if (!resolve(wa)) fail(wa);
        wa.write_field(area, slot, v);
    }
};

struct MemvarRef final : Node {
    // Looked up once, when the node is built, and kept for the node's life. Compiled trees stay in
    // the cache, so this relies on the slot staying at its address while variables come and go.
    Memvars::Slot* slot;
    explicit MemvarRef(std::string_view name) : slot(&memvars().slot(name)) {}
    Value eval() override {
        if (Value* v = slot->visible()) return *v;
        no_variable(slot->name);
    }
    bool assignable() const override { return true; }
    // Overwrites the variable visible now; when there is none, the store creates a private one.
    // Reading the same missing name is an error instead.
    void assign(Value v) override {
        if (Value* cur = slot->visible())
            *cur = std::move(v);
        else
            memvars().declare_private(slot->name, std::move(v));
    }
};

// A bare name: a field of the current area first, then a variable. Assignment goes to the variable.
struct NameRef final : Node {
    FieldRef field;
    MemvarRef var;
    explicit NameRef(const std::string& name) : field("", name), var(name) {}
    Value eval() override {
        // Each condition falls through to the variable rather than failing: no table layer, no
        // area selected, or no such field there. The field is tried on each evaluation because the
        // selected area may have changed since the last one.
        if (WorkAreaAccess* wa = workarea_access(); wa && wa->current_area() > 0 && field.resolve(*wa)) {
            Value out;
            wa->read_field(field.area, field.slot, out);
            return out;
        }
        return var.eval();
    }
    bool assignable() const override { return true; }
    // Storing does not look at fields: with a field X in the current area, X := 1 sets the
    // variable X and leaves the field alone. Writing the field takes FIELD->X or an alias.
    void assign(Value v) override { var.assign(std::move(v)); }
};

struct ParamRef final : Node {
    int level, index;
    ParamRef(int l, int i) : level(l), index(i) {}
    // Level and index were fixed by the parser. In {|a| {|b| a + b}} the inner block sees b as
    // level 0, index 0 and a as level 1, index 0, so reading a takes one step up the parent chain.
    // The result is a reference, which lets assign() store through it.
    Value& ref() {
        Env* e = g_env;
        for (int l = 0; l < level; ++l) e = e->parent.get();
        return e->locals[static_cast<std::size_t>(index)];
    }
    Value eval() override { return ref(); }
    bool assignable() const override { return true; }
    void assign(Value v) override { ref() = std::move(v); }
};

// Gives 0 for a number outside 1..65535 and whatever resolve_alias answers for a text; callers
// take 0 or less as "no such alias". A fraction is cut, so 2.9 selects area 2. Texts are trimmed
// and upper-cased first, so " cust " finds CUST. Other types are an argument error.
int area_from_value(WorkAreaAccess& wa, const Value& v) {
    if (v.is_number()) return v.number() >= 1 && v.number() <= 65535 ? static_cast<int>(v.number()) : 0;
    if (v.is_text()) {
        std::string a(fmt::alltrim(v.text()));
        return wa.resolve_alias(upper(a));
    }
    throw_arg_error(base_sub::kNoAlias, "->", {v});
}

// (expr)->X, &macro->X: the alias is computed on each evaluation.
struct DynFieldRef final : Node {
    NodePtr alias;
    std::string name;
    DynFieldRef(NodePtr a, std::string n) : alias(std::move(a)), name(std::move(n)) {}
    // Evaluates the alias and looks the field up afresh, with no caching as in FieldRef, because
    // the alias expression may give another area each time. Both failures throw, so callers get a
    // usable pair.
    std::pair<int, int> locate(WorkAreaAccess& wa) {
        Value a = alias->eval();
        int area = area_from_value(wa, a);
        if (area <= 0) throw_error(EG_NOALIAS, base_sub::kNoAlias, "Alias does not exist", display_text(a));
        int slot = wa.field_slot(area, name);
        if (slot < 0) no_variable(name);
        return {area, slot};
    }
    Value eval() override {
        WorkAreaAccess& wa = need_workareas(name);
        auto [area, slot] = locate(wa);
        Value out;
        wa.read_field(area, slot, out);
        return out;
    }
    bool assignable() const override { return true; }
    void assign(Value v) override {
        WorkAreaAccess& wa = need_workareas(name);
        auto [area, slot] = locate(wa);
        wa.write_field(area, slot, v);
    }
};

// ALIAS->(expr): the expression runs with that area selected.
struct AliasExpr final : Node {
    std::string alias;   // static alias, or
    NodePtr alias_expr;  // a computed one
    NodePtr body;
    Value eval() override {
        WorkAreaAccess& wa = need_workareas(alias);
        // A computed alias is evaluated before the area is switched, so names inside it still
        // refer to the area selected outside.
        int area = alias_expr ? area_from_value(wa, alias_expr->eval()) : wa.resolve_alias(alias);
        if (area <= 0) throw_error(EG_NOALIAS, base_sub::kNoAlias, "Alias does not exist", alias);
        int prev = wa.select_area(area);
        // A destructor puts the old area back, so an error thrown by the body does not leave the
        // wrong area selected.
        struct Restore {
            WorkAreaAccess& wa;
            int prev;
            ~Restore() { wa.select_area(prev); }
        } restore{wa, prev};
        return body->eval();
    }
};

enum class Op { Plus, Minus, Mult, Div, Mod, Pow, Eq, ExactEq, Ne, Lt, Le, Gt, Ge, In };

Value apply(Op op, const Value& a, const Value& b) {
    switch (op) {
        case Op::Plus: return xb_plus(a, b);
        case Op::Minus: return xb_minus(a, b);
        case Op::Mult: return xb_mult(a, b);
        case Op::Div: return xb_div(a, b);
        case Op::Mod: return xb_mod(a, b);
        case Op::Pow: return xb_power(a, b);
        case Op::Eq: return Value(xb_equal(a, b));
        case Op::ExactEq: return Value(xb_exact_equal(a, b));
        case Op::Ne: return Value(xb_not_equal(a, b));
        case Op::Lt: return Value(xb_compare(a, b, "<") < 0);
        case Op::Le: return Value(xb_compare(a, b, "<=") <= 0);
        case Op::Gt: return Value(xb_compare(a, b, ">") > 0);
        case Op::Ge: return Value(xb_compare(a, b, ">=") >= 0);
        case Op::In: return Value(xb_contains(a, b));
    }
    return Value();
}

struct Binary final : Node {
    Op op;
    NodePtr l, r;
    Binary(Op o, NodePtr a, NodePtr b) : op(o), l(std::move(a)), r(std::move(b)) {}
    Value eval() override {
        Value a = l->eval();
        Value b = r->eval();
        if (op == Op::Plus && a.is_text() && b.is_text()) {
            // Checked on the combined length before appending, because this shortcut does not go
            // through xb_plus.
            check_text_length(a.text().size() + b.text().size(), "+");
            a.text() += b.text();  // index keys: append in place, no new text
            return a;
        }
        return apply(op, a, b);
    }
};

struct Negate final : Node {
    NodePtr e;
    explicit Negate(NodePtr x) : e(std::move(x)) {}
    Value eval() override { return xb_negate(e->eval()); }
};

struct UnaryPlus final : Node {
    NodePtr e;
    explicit UnaryPlus(NodePtr x) : e(std::move(x)) {}
    Value eval() override {
        Value v = e->eval();
        if (!v.is_number()) throw_arg_error(base_sub::kPlus, "+", {v});
        return v;
    }
};

struct Not final : Node {
    NodePtr e;
    explicit Not(NodePtr x) : e(std::move(x)) {}
    Value eval() override {
        Value v = e->eval();
        if (!v.is_logical()) throw_arg_error(base_sub::kNot, ".NOT.", {v});
        return Value(!v.logical());
    }
};

struct AndOr final : Node {
    bool is_and;
    NodePtr l, r;
    AndOr(bool a, NodePtr x, NodePtr y) : is_and(a), l(std::move(x)), r(std::move(y)) {}
    // The result is the deciding operand itself. When the left side is not logical, the right side
    // is evaluated all the same, so that the error can carry both operands; its side effects then
    // happen too.
    Value eval() override {
        Value a = l->eval();
        const char* op = is_and ? ".AND." : ".OR.";
        int sub = is_and ? base_sub::kAnd : base_sub::kOr;
        if (!a.is_logical()) throw_arg_error(sub, op, {a, r->eval()});
        // .AND. stops at .F. (false != true) and .OR. stops at .T. (true != false); in the other
        // two cases the right side decides.
        if (a.logical() != is_and) return a;  // short circuit
        Value b = r->eval();
        if (!b.is_logical()) throw_arg_error(sub, op, {a, b});
        return b;
    }
};

struct Assign final : Node {
    NodePtr target, value;
    bool has_op;
    Op op;
    Assign(NodePtr t, NodePtr v, bool h, Op o) : target(std::move(t)), value(std::move(v)), has_op(h), op(o) {}
    Value eval() override {
        // The right side is evaluated first and the target's old value read after it, so an effect
        // of the right side on the target is seen by += and its kin. The stored value is also the
        // result, which makes a := b := 3 work.
        Value v = value->eval();
        if (has_op) v = apply(op, target->eval(), v);
        target->assign(v);
        return v;
    }
};

struct IncDec final : Node {
    NodePtr target;
    bool inc, prefix;
    IncDec(NodePtr t, bool i, bool p) : target(std::move(t)), inc(i), prefix(p) {}
    Value eval() override {
        Value old = target->eval();
        Value nv;
        if (old.is_number())
            nv = Value(fmt::add(old.num(), fmt::Num{inc ? 1.0 : -1.0, {0, 0}}));
        else if (old.is_date())
            nv = Value(old.date() + (inc ? 1 : -1));
        else
            throw_arg_error(inc ? base_sub::kInc : base_sub::kDec, inc ? "++" : "--", {old});
        target->assign(nv);
        // With x holding 5, x++ gives 5 and ++x gives 6; both leave 6 in x. The store has already
        // happened by here, so an assignment that fails gives no result.
        return prefix ? nv : old;
    }
};

struct Index final : Node {
    NodePtr base, index;
    Index(NodePtr b, NodePtr i) : base(std::move(b)), index(std::move(i)) {}
    Value eval() override {
        Value b = base->eval();
        Value i = index->eval();
        if (b.is_hash()) {
            // A key that is not in the hash is a bound error on reading, whereas assign() passes
            // the key straight to set().
            if (const Value* v = b.hash_ref()->find(i)) return *v;
            throw_error(EG_BOUND, base_sub::kBound, "Bound error", "array access", {b, i});
        }
        if (!b.is_array() || !i.is_number()) throw_arg_error(base_sub::kArrayAccess, "array access", {b, i});
        double n = i.number();
        Array& a = b.array_items();
        // Positions count from 1 and fractions are cut: in an array of 3 items, 3.9 reads the
        // third and 4 is out of bounds. The test is written as a negation so that a NaN, which
        // fails both comparisons, is refused as well.
        if (!(n >= 1 && n < static_cast<double>(a.size()) + 1))
            throw_error(EG_BOUND, base_sub::kBound, "Bound error", "array access", {b, i});
        return a[static_cast<std::size_t>(n) - 1];
    }
    bool assignable() const override { return true; }
    void assign(Value v) override {
        Value b = base->eval();
        Value i = index->eval();
        if (b.is_hash()) {
            b.hash_ref()->set(i, std::move(v));
            return;
        }
        if (!b.is_array() || !i.is_number()) throw_arg_error(base_sub::kArrayAssign, "array assign", {b, i});
        double n = i.number();
        // The element is written through the local b, so the store reaches the variable only
        // because copies of an array value share their items.
        Array& a = b.array_items();
        if (!(n >= 1 && n < static_cast<double>(a.size()) + 1))
            throw_error(EG_BOUND, base_sub::kBoundAssign, "Bound error", "array assign", {b, i});
        a[static_cast<std::size_t>(n) - 1] = std::move(v);
    }
};

struct ArrayLit final : Node {
    std::vector<NodePtr> items;  // null for an empty place ({1,,3})
    Value eval() override {
        Array a;
        a.reserve(items.size());
        // An empty place becomes NIL and still counts, so {1,,3} has three items.
        for (auto& n : items) a.push_back(n ? n->eval() : Value());
        return Value::array(std::move(a));
    }
};

struct List final : Node {
    std::vector<NodePtr> items;
    Value eval() override {
        Value v;
        // Each expression runs for its effect and the value of the last one is the result: (a :=
        // 1, a + 1) gives 2.
        for (auto& n : items) v = n->eval();
        return v;
    }
};

// Puts every work area back where a report look-up found it: on the way out, and when it fails (then quietly: the
// failure in flight is the one to report).
class PositionKeeper {
public:
    // Needs both routines: without a save there is nothing to restore from, so restore_ is cleared
    // and the keeper does nothing.
    PositionKeeper() : restore_(position_routines().restore) {
        if (restore_ && position_routines().save) {
            position_routines().save(saved_);
        } else {
            restore_ = nullptr;
        }
    }
    ~PositionKeeper() {
        if (!restore_) return;
        // This runs while another error may be unwinding, and an exception leaving a destructor
        // would end the process. The protected section keeps the failure from the error handler,
        // and the catch keeps it in here.
        try {
            ProtectedSection quiet;
            restore_(saved_);
        } catch (...) {
            // The look-up's own error is the one to report.
        }
    }
    PositionKeeper(const PositionKeeper&) = delete;
    PositionKeeper& operator=(const PositionKeeper&) = delete;
    // The path for a look-up that succeeded. Here a failure to restore is thrown to the caller,
    // unlike in the destructor. Clearing restore_ before the call keeps the destructor from
    // restoring a second time.
    void restore() {
        if (auto r = std::exchange(restore_, nullptr)) r(saved_);
    }

private:
    void (*restore_)(const Positions&);
    Positions saved_;
};

int g_report_lookups = 0;
// Counts the report look-ups running from a report text (a throw included).
struct ReportLookupDepth {
    ReportLookupDepth() { ++g_report_lookups; }
    ~ReportLookupDepth() { --g_report_lookups; }
    ReportLookupDepth(const ReportLookupDepth&) = delete;
    ReportLookupDepth& operator=(const ReportLookupDepth&) = delete;
};

struct Call final : Node {
    const FunctionRegistry::Entry* entry;
    std::vector<NodePtr> args;  // null for a skipped argument (F(1,,3))
    // Empty unless at least one argument was written with @; otherwise as long as args. write_back
    // relies on this to do nothing for ordinary calls.
    std::vector<bool> byref;
    bool keep_positions = false;  // a report look-up called from a report text

    // The system's functions run in a procedure frame of their own name; the runtime's do not.
    Value call(std::span<Value> a) const {
        // The runtime's own functions leave here, before the position keeping too; keep_positions
        // matters only for functions that get a frame.
        if (entry->runtime_own) return entry->fn(a);
        ProcFrame frame(entry->name);
        if (!keep_positions) return entry->fn(a);
        // Saved before the function can move anything. The result is taken before keep.restore(),
        // since the function must read the tables where its look-up left them. If the function
        // throws, the destructors run in reverse: the depth count, then the positions, then the
        // frame.
        PositionKeeper keep;
        ReportLookupDepth depth;
        Value r = entry->fn(a);
        keep.restore();
        return r;
    }

    Value eval() override {
        // A registry entry without an implementation passes the compiler and fails only when the
        // call is reached, so an expression that names it in a branch not taken still works.
        if (!entry->fn) throw_error(EG_NOFUNC, base_sub::kNoFunction, "Undefined function", entry->name);
        std::size_t n = args.size();
        // Up to six arguments live on the stack, which spares a heap allocation for common calls;
        // longer lists use a vector. Skipped arguments keep the NIL their slot starts with.
        if (n <= 6) {
            Value buf[6];
            for (std::size_t i = 0; i < n; ++i)
                if (args[i]) buf[i] = args[i]->eval();
            Value r = call(std::span<Value>(buf, n));
            write_back(buf);
            return r;
        }
        std::vector<Value> buf(n);
        for (std::size_t i = 0; i < n; ++i)
            if (args[i]) buf[i] = args[i]->eval();
        Value r = call(std::span<Value>(buf));
        write_back(buf.data());
        return r;
    }
    // Copies the by-reference arguments back after the function has returned; if it throws, the
    // variables keep their old values. The parser sets a flag only for an assignable argument that
    // is present, so args[i] is not null here.
    void write_back(Value* buf) {
        for (std::size_t i = 0; i < byref.size(); ++i)
            if (byref[i]) args[i]->assign(std::move(buf[i]));
    }
};

struct Iif final : Node {
    NodePtr cond, a, b;
    // Only the chosen branch is evaluated, so IIF(n = 0, 0, 1 / n) does not divide when n is 0. An
    // empty branch gives NIL; the parser has made sure that the condition is present.
    Value eval() override {
        Value c = cond->eval();
        if (!c.is_logical()) throw_arg_error(base_sub::kCondition, "IIF", {c});
        if (c.logical()) return a ? a->eval() : Value();
        return b ? b->eval() : Value();
    }
};

// &name and &(expr): the text is compiled (through the cache) and evaluated.
struct Macro final : Node {
    NodePtr source;                        // gives the text
    CompileMode mode = CompileMode::Full;  // a macro inside a restricted text stays restricted
    // Compiled as a text of its own: names in it do not see the parameters of a block around the
    // macro, though the name after & itself may be such a parameter.
    ExprRef compiled() {
        Value t = source->eval();
        if (!t.is_text()) throw_arg_error(base_sub::kSyntax, "&", {t});
        return compile(t.text(), mode);
    }
    Value eval() override {
        CallDepth d;
        // The temporary ExprRef keeps the tree alive until eval() returns, even if the text
        // compiles so much that the cache is emptied meanwhile.
        return compiled()->eval();
    }
    bool assignable() const override { return true; }
    void assign(Value v) override;
};

// A code block literal: evaluating it makes a block value that captures the enclosing parameters.
struct BlockBody {
    std::string text;
    int nparams = 0;
    // Chooses between the two paths of CompiledBlock::call. The parser sets it on each enclosing
    // block when it meets a nested literal.
    bool captures = false;  // holds a nested block literal (which may outlive a call)
    std::unique_ptr<Node> body;
};

class CompiledBlock final : public CodeBlock {
public:
    CompiledBlock(std::shared_ptr<const BlockBody> b, std::shared_ptr<Env> parent)
        : body_(std::move(b)), parent_(std::move(parent)) {}
    const std::string& text() const override { return body_->text; }
    // Stores to parameters reach the caller's arguments on both paths: directly on the fast one,
    // by copying back on the other. Arguments beyond the parameter list are ignored.
    Value call(std::span<Value> args) override {
        const BlockBody& b = *body_;
        CallDepth depth;
        Env* saved = g_env;
        std::shared_ptr<Env> saved_shared = g_env_shared;
        // Puts both globals back however the body ends. Without it an error caught further out
        // would leave g_env pointing at the dead environment of this call.
        struct Restore {
            Env* env;
            std::shared_ptr<Env> shared;
            ~Restore() {
                g_env = env;
                g_env_shared = std::move(shared);
            }
        } restore{saved, std::move(saved_shared)};
        auto n = static_cast<std::size_t>(b.nparams);
        // Needs an argument for each parameter, since there is no storage to pad with, and no
        // nested literal in the body, since this environment lies on the stack and must not be
        // captured.
        if (!b.captures && args.size() >= n) {
            // Fast path: parameters are the caller's slots themselves.
            Env env;
            env.locals = args.first(n);
            env.parent = parent_;
            g_env = &env;
            // Keeps the two globals in step; otherwise g_env_shared would still name the
            // environment of an outer call while this block runs.
            g_env_shared.reset();
            return b.body->eval();
        }
        // On the heap, because a nested block made by the body may hold this environment after the
        // call. Missing arguments stay NIL: {|a,b| b} called with one argument gives NIL.
        auto env = std::make_shared<Env>();
        env->own.resize(n);
        for (std::size_t i = 0; i < n && i < args.size(); ++i) env->own[i] = args[i];
        env->locals = std::span<Value>(env->own);
        env->parent = parent_;
        g_env = env.get();
        g_env_shared = env;
        Value r = b.body->eval();
        // Copied, not moved, because a nested block may have captured the environment and still
        // read these values. The step is skipped when the body throws.
        for (std::size_t i = 0; i < n && i < args.size(); ++i) args[i] = env->own[i];
        return r;
    }

private:
    std::shared_ptr<const BlockBody> body_;
    std::shared_ptr<Env> parent_;
};

struct BlockLit final : Node {
    std::shared_ptr<BlockBody> body;
    bool nested = false;  // inside another block of the same text: it may use the outer parameters
    Value eval() override {
        // A nested literal is reached only while its outer block runs on the heap path, so
        // g_env_shared is then that block's environment. A literal that is not nested takes no
        // parent, even when it is evaluated while some other block runs.
        return Value(BlockRef(std::make_shared<CompiledBlock>(body, nested ? g_env_shared : nullptr)));
    }
};

}  // namespace

// ---- parser -----------------------------------------------------------------------------------------------------

namespace {

// Bytes from 0x80 up are judged by the code page's is_alpha, so accented letters may be part of a
// name. The argument is unsigned because std::isalpha is undefined for negative values.
bool is_ident_start(unsigned char c) { return c == '_' || (c < 0x80 && std::isalpha(c)) || (c >= 0x80 && is_alpha(c)); }
bool is_ident_char(unsigned char c) { return is_ident_start(c) || (c >= '0' && c <= '9'); }

class Parser {
public:
    Parser(std::string_view text, CompileMode mode) : s_(text), mode_(mode) {}

    // Text left over after a complete expression is an error, so "a b" is refused rather than read
    // as a.
    NodePtr parse_all() {
        NodePtr n = list();
        skip_ws();
        if (p_ < s_.size()) fail();
        return n;
    }

private:
    std::string_view s_;
    CompileMode mode_ = CompileMode::Full;
    std::size_t p_ = 0;
    std::vector<std::vector<std::string>> scopes_;  // block parameters, innermost last
    // The blocks being parsed, outermost first, in step with scopes_. The pointers are borrowed;
    // brace() owns each body while it is listed here.
    std::vector<BlockBody*> blocks_;
    int depth_ = 0;

    // Guards the recursive steps so that nested text cannot exhaust the stack. One pair of
    // parentheses passes four guards (assignment, not_expr, unary, primary), so 49 nested pairs
    // around a number use 4 * 50 = 200 and pass, while 50 pairs need 204 and are refused.
    struct DepthGuard {
        Parser& p;
        explicit DepthGuard(Parser& x) : p(x) {
            if (++p.depth_ > 200) p.too_deep();  // nesting beyond any real expression: refuse rather than overflow
        }
        ~DepthGuard() { --p.depth_; }
    };
    int nodes_ = 0;
    // Long operator chains make deep trees that eval and destroy recursively: refuse absurd ones.
    void count_node() {
        // Operands and binary operators both count. A sum of 1500 plain terms makes 1500 + 1499 =
        // 2999 nodes and passes; 1501 terms make 3001 and fail, reported as a syntax error at the
        // current position.
        if (++nodes_ > 3000) fail();
    }

    // Without an argument the error points at the current position; callers that have already read
    // past the culprit pass the place where it began.
    [[noreturn]] void fail(std::size_t at = std::string_view::npos) {
        ErrorInfo e;
        e.gen_code = EG_SYNTAX;
        e.sub_code = base_sub::kSyntax;
        e.description = "Syntax error";
        e.operation = "&";
        e.args = {Value(std::string(s_))};
        throw CompileError(std::move(e), std::string(s_), at == std::string_view::npos ? p_ : at);
    }

    // A text from a file reached something with an effect (or a way to run further texts).
    void refuse_if_pure(std::string what, std::size_t at) {
        if (mode_ == CompileMode::Full) return;
        refuse(std::move(what), at);
    }
    [[noreturn]] void refuse(std::string what, std::size_t at) {
        ErrorInfo e;
        e.gen_code = EG_NOFUNC;
        e.sub_code = base_sub::kNotPure;
        e.description = "Not allowed in a stored expression";
        e.operation = std::move(what);
        e.args = {Value(std::string(s_))};
        throw CompileError(std::move(e), std::string(s_), at);
    }

    [[noreturn]] void too_deep() {
        ErrorInfo e;
        e.gen_code = EG_COMPLEXITY;
        e.sub_code = base_sub::kSyntax;
        e.description = "Expression nested too deeply";
        e.operation = "&";
        throw CompileError(std::move(e), std::string(s_), p_);
    }

    void skip_ws() {
        while (p_ < s_.size() && (s_[p_] == ' ' || s_[p_] == '\t' || s_[p_] == '\r' || s_[p_] == '\n')) ++p_;
    }
    // Also moves past leading blanks, even when the token does not match. After a successful peek
    // p_ therefore stands on the token, which is what allows callers to skip it with a plain ++p_
    // or p_ += 2.
    bool peek(std::string_view t) {
        skip_ws();
        return s_.substr(p_, t.size()) == t;
    }
    bool accept(std::string_view t) {
        if (!peek(t)) return false;
        p_ += t.size();
        return true;
    }
    void expect(std::string_view t) {
        if (!accept(t)) fail();
    }
    // A dotted keyword (.AND. .T. ...), case-insensitive.
    bool accept_dot(std::string_view word) {
        skip_ws();
        // The word must be given in upper case and both dots must be there. The length is tested
        // first, so the reads below stay inside the text: .AND. needs 3 + 2 characters.
        if (p_ + word.size() + 2 > s_.size() || s_[p_] != '.') return false;
        for (std::size_t i = 0; i < word.size(); ++i)
            if (std::toupper(static_cast<unsigned char>(s_[p_ + 1 + i])) != word[i]) return false;
        if (s_[p_ + 1 + word.size()] != '.') return false;
        p_ += word.size() + 2;
        return true;
    }
    std::string ident() {
        skip_ws();
        if (p_ >= s_.size() || !is_ident_start(static_cast<unsigned char>(s_[p_]))) fail();
        std::size_t b = p_;
        while (p_ < s_.size() && is_ident_char(static_cast<unsigned char>(s_[p_]))) ++p_;
        // Names are upper-cased here, so variables, fields, aliases and functions are found
        // whatever their case in the text.
        return upper(s_.substr(b, p_ - b));
    }

    NodePtr list() {
        NodePtr first = assignment();
        if (!peek(",")) return first;
        auto l = std::make_unique<List>();
        l->items.push_back(std::move(first));
        while (accept(",")) l->items.push_back(assignment());
        return l;
    }

    // The loosest level apart from the comma. The right side calls assignment() again, so a := b
    // := 3 groups as a := (b := 3).
    NodePtr assignment() {
        DepthGuard g(*this);
        NodePtr left = or_expr();
        skip_ws();
        std::size_t at = p_;
        static const struct {
            const char* tok;
            bool has_op;
            Op op;
        } ops[] = {{":=", false, Op::Plus}, {"+=", true, Op::Plus}, {"-=", true, Op::Minus}, {"*=", true, Op::Mult},
                   {"/=", true, Op::Div},   {"%=", true, Op::Mod},  {"^=", true, Op::Pow}};
        for (const auto& o : ops) {
            if (accept(o.tok)) {
                // Asked before the target is examined, so a restricted text gets the "not allowed"
                // error even when the left side could not be assigned to anyway.
                refuse_if_pure(o.tok, at);
                if (!left->assignable()) fail(at);
                NodePtr right = assignment();
                return std::make_unique<Assign>(std::move(left), std::move(right), o.has_op, o.op);
            }
        }
        return left;
    }

    NodePtr or_expr() {
        NodePtr l = and_expr();
        while (accept_dot("OR")) count_node(), l = std::make_unique<AndOr>(false, std::move(l), and_expr());
        return l;
    }
    NodePtr and_expr() {
        NodePtr l = not_expr();
        while (accept_dot("AND")) count_node(), l = std::make_unique<AndOr>(true, std::move(l), not_expr());
        return l;
    }
    // .NOT. stands above the comparisons: .NOT. a = b means .NOT. (a = b). The prefix form in
    // unary() is reached only after an operator, as in a = !b, and takes just the next operand.
    NodePtr not_expr() {
        DepthGuard g(*this);
        if (accept_dot("NOT")) return std::make_unique<Not>(not_expr());
        skip_ws();
        // A != is left alone so that it is not taken for a negation followed by "=".
        if (peek("!") && !peek("!=")) {
            ++p_;
            return std::make_unique<Not>(not_expr());
        }
        return relation();
    }
    NodePtr relation() {
        NodePtr l = additive();
        for (;;) {
            Op op;
            // Longer tokens are tried before their own beginnings: with "=" ahead of "==", a == b
            // would be read as a = followed by a stray "=". Comparisons group to the left.
            if (accept("=="))
                op = Op::ExactEq;
            else if (accept("!=") || accept("<>") || accept("#"))
                op = Op::Ne;
            else if (accept("<="))
                op = Op::Le;
            else if (accept(">="))
                op = Op::Ge;
            else if (peek(":="))
                return l;
            else if (accept("="))
                op = Op::Eq;
            else if (accept("<"))
                op = Op::Lt;
            else if (accept(">"))
                op = Op::Gt;
            else if (accept("$"))
                op = Op::In;
            else
                return l;
            count_node(), l = std::make_unique<Binary>(op, std::move(l), additive());
        }
    }
    NodePtr additive() {
        NodePtr l = multiplicative();
        for (;;) {
            skip_ws();
            // Leaves += and -= for assignment(); taking the "+" here would leave a stray "=" where
            // an operand is expected.
            if (peek("++") || peek("--") || peek("+=") || peek("-=")) return l;
            if (accept("+"))
                count_node(), l = std::make_unique<Binary>(Op::Plus, std::move(l), multiplicative());
            else if (accept("-"))
                count_node(), l = std::make_unique<Binary>(Op::Minus, std::move(l), multiplicative());
            else
                return l;
        }
    }
    NodePtr multiplicative() {
        NodePtr l = power();
        for (;;) {
            if (peek("*=") || peek("/=") || peek("%=")) return l;
            // A "**" does not get this far as "*": power() runs first and has taken it.
            if (accept("*"))
                count_node(), l = std::make_unique<Binary>(Op::Mult, std::move(l), power());
            else if (accept("/"))
                count_node(), l = std::make_unique<Binary>(Op::Div, std::move(l), power());
            else if (accept("%"))
                count_node(), l = std::make_unique<Binary>(Op::Mod, std::move(l), power());
            else
                return l;
        }
    }
    // Groups to the left, so 2^3^2 is (2^3)^2. Signs bind tighter because the operands come from
    // unary(): -2^2 is (-2)^2.
    NodePtr power() {
        NodePtr l = unary();
        for (;;) {
            if (peek("^=")) return l;
            if (accept("**") || accept("^"))
                count_node(), l = std::make_unique<Binary>(Op::Pow, std::move(l), unary());
            else
                return l;
        }
    }
    NodePtr unary() {
        DepthGuard g(*this);
        skip_ws();
        std::size_t at = p_;
        if (accept("++") || accept("--")) {
            refuse_if_pure(std::string(s_.substr(at, 2)), at);
            // The operator text is still at `at`, and its first character tells ++ from --.
            bool inc = s_[at] == '+';
            NodePtr t = unary();
            if (!t->assignable()) fail(at);
            return std::make_unique<IncDec>(std::move(t), inc, true);
        }
        if (accept("-")) {
            NodePtr operand = unary();
            // A negative literal is a computed number: the automatic width, not the literal's own.
            if (auto* c = dynamic_cast<Const*>(operand.get()); c && c->v.is_number()) {
                // Folded while compiling, so a negative number costs no Negate node. Parentheses
                // make no node of their own, so -(5) folds too. Other constants keep the Negate
                // and are judged when evaluated.
                fmt::Num n = fmt::negate(c->v.num());
                n.fmt.width = 0;
                return std::make_unique<Const>(Value(n));
            }
            return std::make_unique<Negate>(std::move(operand));
        }
        if (accept("+")) return std::make_unique<UnaryPlus>(unary());
        if (peek("!") && !peek("!=")) {
            ++p_;
            return std::make_unique<Not>(unary());
        }
        if (accept_dot("NOT")) return std::make_unique<Not>(unary());
        return postfix();
    }
    // Suffixes apply from left to right, and a[1,2] builds the same nodes as a[1][2].
    NodePtr postfix() {
        NodePtr n = primary();
        for (;;) {
            skip_ws();
            std::size_t at = p_;
            // After an operand a "[" opens an index; where an operand is expected primary() reads
            // it as the start of a text. Blanks before it make no difference.
            if (accept("[")) {
                NodePtr idx = assignment();
                count_node(), n = std::make_unique<Index>(std::move(n), std::move(idx));
                while (accept(",")) count_node(), n = std::make_unique<Index>(std::move(n), assignment());
                expect("]");
            } else if (accept("++") || accept("--")) {
                // A doubled sign after an operand is taken as a suffix: x--1 reads x-- and then
                // fails on the 1, so subtracting a negative needs a blank, as in x - -1. The
                // IncDec built here is not assignable, so a second ++ is refused.
                refuse_if_pure(std::string(s_.substr(at, 2)), at);
                if (!n->assignable()) fail(at);
                n = std::make_unique<IncDec>(std::move(n), s_[at] == '+', false);
            } else {
                return n;
            }
        }
    }

    NodePtr number() {
        std::size_t b = p_;
        while (p_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[p_]))) ++p_;
        // A dot belongs to the number when a digit follows it. When a letter follows it is left
        // alone, so that in 5.AND.x it opens the operator. For .5 the first loop reads nothing and
        // this branch takes over.
        if (p_ < s_.size() && s_[p_] == '.' && p_ + 1 < s_.size() &&
            std::isdigit(static_cast<unsigned char>(s_[p_ + 1]))) {
            ++p_;
            while (p_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[p_]))) ++p_;
        } else if (p_ < s_.size() && s_[p_] == '.' &&
                   (p_ + 1 >= s_.size() || !std::isalpha(static_cast<unsigned char>(s_[p_ + 1])))) {
            ++p_;  // "5." is a number with no decimals
        }
        std::string_view lit = s_.substr(b, p_ - b);
        std::string t(lit);
        double v = std::strtod(t.c_str(), nullptr);
        // From 2^53 on, doubles skip whole numbers: 9007199254740993 would become ...992. A
        // literal too long for 64 bits makes from_chars fail and falls through to the rounded
        // double.
        if (t.find('.') == std::string::npos && v >= 9007199254740992.0) {
            // A whole literal beyond what a double holds exactly stays exact while it fits in 64 bits.
            std::int64_t w = 0;
            auto r = std::from_chars(t.data(), t.data() + t.size(), w);
            if (r.ec == std::errc() && r.ptr == t.data() + t.size())
                return std::make_unique<Const>(Value(fmt::whole_number(w, fmt::literal_fmt(lit))));
        }
        return std::make_unique<Const>(Value(fmt::Num{v, fmt::literal_fmt(lit)}));
    }

    // Entered with p_ on the opening delimiter. There are no escapes: the text ends at the first
    // closing delimiter, so a text containing one kind of quote has to be written with another.
    NodePtr string_lit(char close) {
        std::size_t b = ++p_;
        while (p_ < s_.size() && s_[p_] != close) ++p_;
        // Points at the opening delimiter rather than at the end of the text, where the search
        // gave up.
        if (p_ >= s_.size()) fail(b - 1);
        std::string v(s_.substr(b, p_ - b));
        ++p_;
        return std::make_unique<Const>(Value(std::move(v)));
    }

    // 0d20240315: a date as the runtime writes it in code; 0d00000000 is the empty date.
    NodePtr date_lit() {
        std::size_t b = p_;
        p_ += 2;
        std::size_t d = p_;
        while (p_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[p_]))) ++p_;
        // Exactly eight digits, no more and no fewer. The std::stoi calls below depend on this:
        // they get digits only, at most four at a time, so they cannot throw.
        if (p_ - d != 8) fail(b);
        std::string_view t = s_.substr(d, 8);
        if (t == "00000000") return std::make_unique<Const>(Value(Date()));
        int y = std::stoi(std::string(t.substr(0, 4))), m = std::stoi(std::string(t.substr(4, 2))),
            dd = std::stoi(std::string(t.substr(6, 2)));
        Date date = Date::from_ymd(y, m, dd);
        // The empty date has its own spelling, handled above, so an empty result here means that
        // the digits name no date.
        if (date.empty()) fail(b);
        return std::make_unique<Const>(Value(date));
    }

    NodePtr primary() {
        DepthGuard g(*this);
        count_node();
        skip_ws();
        if (p_ >= s_.size()) fail();
        std::size_t at = p_;
        char c = s_[p_];
        // Tested before number(), which would read the 0 and leave the rest behind as a name.
        if (c == '0' && p_ + 1 < s_.size() && (s_[p_ + 1] == 'd' || s_[p_ + 1] == 'D') && p_ + 2 < s_.size() &&
            std::isdigit(static_cast<unsigned char>(s_[p_ + 2])))
            return date_lit();
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            (c == '.' && p_ + 1 < s_.size() && std::isdigit(static_cast<unsigned char>(s_[p_ + 1]))))
            return number();
        if (c == '"' || c == '\'') return string_lit(c);
        if (c == '[') return string_lit(']');
        if (c == '.') {
            if (accept_dot("T") || accept_dot("Y")) return std::make_unique<Const>(Value(true));
            if (accept_dot("F") || accept_dot("N")) return std::make_unique<Const>(Value(false));
            fail();
        }
        // The inside is a whole list, so commas are allowed and the last value counts. The inner
        // node is returned as it is, so (x) := 5 still has an assignable target.
        if (c == '(') {
            ++p_;
            NodePtr inner = list();
            expect(")");
            if (peek("->")) {
                p_ += 2;
                return after_alias("", std::move(inner));
            }
            return inner;
        }
        if (c == '{') return brace();
        if (c == '&') return macro();
        if (is_ident_start(static_cast<unsigned char>(c))) return name(at);
        fail();
    }

    NodePtr macro() {
        // A macro's text is known only at run time and cannot be vetted now, so pure texts may not
        // hold one. Report texts may, because the macro carries its mode along and its text is
        // compiled under the same limits.
        if (mode_ == CompileMode::Pure) refuse("&", p_);
        std::size_t at = p_++;
        NodePtr src;
        if (p_ < s_.size() && s_[p_] == '(') {
            ++p_;
            src = list();
            expect(")");
        } else {
            if (p_ >= s_.size() || !is_ident_start(static_cast<unsigned char>(s_[p_]))) fail(at);
            std::string v = ident();
            // One dot directly after the name is swallowed, so a dotted operator written without a
            // blank needs a second one: &x..AND. y.
            if (p_ < s_.size() && s_[p_] == '.') ++p_;  // "&name." ends the name
            src = variable(v);
        }
        if (peek("->")) {
            p_ += 2;
            return after_alias("", std::move(src));
        }
        auto m = std::make_unique<Macro>();
        m->source = std::move(src);
        m->mode = mode_;
        return m;
    }

    // A block parameter or a variable (M->-less name inside a macro).
    NodePtr variable(const std::string& v) {
        // Searches from the innermost block outwards, so an inner parameter hides an outer one of
        // the same name. The distance found becomes the level that ParamRef walks at run time.
        for (int lvl = 0; lvl < static_cast<int>(scopes_.size()); ++lvl) {
            auto& sc = scopes_[scopes_.size() - 1 - static_cast<std::size_t>(lvl)];
            for (std::size_t i = 0; i < sc.size(); ++i)
                if (sc[i] == v) return std::make_unique<ParamRef>(lvl, static_cast<int>(i));
        }
        return std::make_unique<NameRef>(v);
    }

    // What follows "alias->": a field name, or "(expr)" run in that area.
    NodePtr after_alias(const std::string& static_alias, NodePtr dyn_alias) {
        skip_ws();
        if (peek("(")) {
            ++p_;
            auto a = std::make_unique<AliasExpr>();
            a->alias = static_alias;
            a->alias_expr = std::move(dyn_alias);
            a->body = list();
            expect(")");
            return a;
        }
        std::string f = ident();
        if (dyn_alias) return std::make_unique<DynFieldRef>(std::move(dyn_alias), f);
        // M-> and MEMVAR-> go straight to the variable and skip the field that a bare name would
        // find first; FIELD-> does the reverse and has no fallback to a variable. These words are
        // tested before an alias is assumed, so in this form they cannot name a table.
        if (static_alias == "M" || static_alias == "MEMVAR") return std::make_unique<MemvarRef>(f);
        if (static_alias == "FIELD" || static_alias == "_FIELD") return std::make_unique<FieldRef>("", f);
        return std::make_unique<FieldRef>(static_alias, f);
    }

    NodePtr name(std::size_t at) {
        std::string n = ident();
        if (peek("->")) {
            p_ += 2;
            return after_alias(n, nullptr);
        }
        skip_ws();
        if (p_ < s_.size() && s_[p_] == '(') return call(n, at);
        // Reached only when neither "->" nor "(" follows, so NIL is special just as a bare word.
        if (n == "NIL") return std::make_unique<Const>(Value());
        return variable(n);
    }

    NodePtr call(const std::string& n, std::size_t at) {
        ++p_;  // (
        std::vector<NodePtr> args;
        std::vector<bool> byref;
        bool any_ref = false;
        skip_ws();
        if (!accept(")")) {
            for (;;) {
                skip_ws();
                // A place left empty is still an argument: F(1,,3) passes three and F(1,) two,
                // with null nodes for the gaps. F() passes none, which is why the closing
                // parenthesis is tried before the loop.
                if (peek(",") || peek(")")) {
                    args.push_back(nullptr);
                    byref.push_back(false);
                } else if (accept("@")) {
                    refuse_if_pure("@", p_ - 1);
                    // Only an operand with its suffixes may follow @, so @a[1] is accepted and @x
                    // + 1 fails at the plus.
                    NodePtr t = postfix();
                    if (!t->assignable()) fail();
                    args.push_back(std::move(t));
                    byref.push_back(true);
                    any_ref = true;
                } else {
                    args.push_back(assignment());
                    byref.push_back(false);
                }
                if (accept(")")) break;
                expect(",");
            }
        }
        // Built as a node of its own instead of a registry call, because a call evaluates its
        // arguments beforehand and IIF must leave one branch untouched.
        if (n == "IIF" || n == "IF") {
            if (args.size() != 3 || !args[0]) fail(at);
            auto i = std::make_unique<Iif>();
            i->cond = std::move(args[0]);
            i->a = std::move(args[1]);
            i->b = std::move(args[2]);
            return i;
        }
        const FunctionRegistry::Entry* e = functions().find(n);
        // An unknown name fails while compiling. The arguments have been parsed by now, so an
        // error inside them is reported first.
        if (!e) {
            ErrorInfo info;
            info.gen_code = EG_NOFUNC;
            info.sub_code = base_sub::kNoFunction;
            info.description = "Undefined function";
            info.operation = n;
            throw CompileError(std::move(info), std::string(s_), at);
        }
        // Full mode takes any registered function, pure mode only those marked pure, and report
        // mode also those marked report.
        if (!e->pure && !(mode_ == CompileMode::Report && e->report)) refuse_if_pure(e->name, at);
        auto c = std::make_unique<Call>();
        c->entry = e;
        // In report mode a function that is not pure has got this far only through its report
        // mark, so this singles out the look-ups whose table movements must be undone.
        c->keep_positions = mode_ == CompileMode::Report && !e->pure;
        c->args = std::move(args);
        if (any_ref) c->byref = std::move(byref);
        return c;
    }

    NodePtr brace() {
        std::size_t at = p_++;
        skip_ws();
        if (peek("|")) {
            ++p_;
            std::vector<std::string> params;
            skip_ws();
            if (!accept("|")) {
                for (;;) {
                    params.push_back(ident());
                    if (accept("|")) break;
                    expect(",");
                }
            }
            auto body = std::make_shared<BlockBody>();
            bool nested = !blocks_.empty();
            body->nparams = static_cast<int>(params.size());
            // Marks the whole chain, not just the nearest block: the innermost body may use
            // parameters from any level, so each of these environments has to live on the heap.
            for (BlockBody* outer : blocks_) outer->captures = true;
            // Pushed before the body is parsed so that variable() finds the parameters, and popped
            // after it so that they are unknown outside. A syntax error skips the pops, which is
            // harmless because the parser is used for one text and then dropped.
            scopes_.push_back(std::move(params));
            blocks_.push_back(body.get());
            body->body = peek("}") ? std::make_unique<Const>(Value()) : list();  // {||} gives NIL
            blocks_.pop_back();
            scopes_.pop_back();
            expect("}");
            // The exact source from "{" to "}", spacing and case included; CompiledBlock::text()
            // returns it.
            body->text = std::string(s_.substr(at, p_ - at));
            auto b = std::make_unique<BlockLit>();
            b->body = std::move(body);
            b->nested = nested;
            return b;
        }
        auto a = std::make_unique<ArrayLit>();
        if (accept("}")) return a;
        for (;;) {
            skip_ws();
            if (peek(",") || peek("}"))
                a->items.push_back(nullptr);
            else
                a->items.push_back(assignment());
            if (accept("}")) break;
            expect(",");
        }
        return a;
    }
};

// Whether the text names something assignable is known only now, so &name := value passes the
// parser and assign_to() makes the check. The local reference keeps the tree alive during the
// store.
void Macro::assign(Value v) {
    ExprRef e = compiled();
    e->assign_to(std::move(v));
}

}  // namespace
}  // namespace expr_detail

// ---- compiled expressions and the cache ------------------------------------------------------------------------

CompiledExpr::CompiledExpr(std::string text, std::unique_ptr<expr_detail::Node> root)
    : text_(std::move(text)), root_(std::move(root)) {}
// Defined here because Node is a complete type only in this file, and destroying a unique_ptr
// needs the complete type.
CompiledExpr::~CompiledExpr() = default;

Value CompiledExpr::eval() const { return root_->eval(); }

bool CompiledExpr::assignable() const { return root_->assignable(); }

void CompiledExpr::assign_to(Value v) const {
    if (!root_->assignable()) throw_error(EG_SYNTAX, base_sub::kSyntax, "Syntax error", ":=");
    root_->assign(std::move(v));
}

namespace {
constexpr std::size_t kCacheLimit = 8192;
// A text the full compiler accepted is no proof for a restricted one: one cache per mode.
std::unordered_map<std::string, ExprRef>& cache(CompileMode mode = CompileMode::Full) {
    static std::unordered_map<std::string, ExprRef> full, restricted, report;
    return mode == CompileMode::Pure ? restricted : mode == CompileMode::Report ? report : full;
}
}  // namespace

// The text itself is the key, so "a+b" and "a + b" are separate entries. A text that does not
// parse throws before anything is stored and is parsed again next time. The nodes own their
// strings, so the caller's text need not outlive the call.
ExprRef compile(std::string_view text, CompileMode mode) {
    auto& c = cache(mode);
    std::string key(text);
    if (auto it = c.find(key); it != c.end()) return it->second;
    expr_detail::Parser p(text, mode);
    auto root = p.parse_all();
    auto e = std::make_shared<const CompiledExpr>(key, std::move(root));
    // The whole map of this mode is emptied at 8192 entries instead of dropping single ones.
    // Expressions still in use survive through their shared references. Emptying before the insert
    // keeps the new entry.
    if (c.size() >= kCacheLimit) c.clear();  // macros with ever-changing text must not grow it without end
    c.emplace(std::move(key), e);
    return e;
}

Value eval_text(std::string_view text) { return compile(text)->eval(); }

BlockRef compile_block(std::string_view text) {
    std::string_view t = fmt::alltrim(text);
    // Decides whether the text is a block already: "{ |x| x }" is one and is compiled as it
    // stands, while "{1,2}" has no bar and is wrapped, giving a block that returns the array.
    bool literal = t.size() >= 2 && t[0] == '{' && t.find('|') != std::string_view::npos &&
                   fmt::ltrim(t.substr(1)).substr(0, 1) == "|";
    Value v = literal ? compile(t)->eval() : compile("{||" + std::string(text) + "}")->eval();
    // Possible for a text that starts like a block but goes on after it: "{|x| x}, 5" is a list
    // whose value is 5.
    if (!v.is_block()) {
        ErrorInfo e;
        e.gen_code = EG_SYNTAX;
        e.sub_code = base_sub::kSyntax;
        e.description = "Syntax error";
        e.operation = "&";
        throw CompileError(std::move(e), std::string(text), 0);
    }
    return v.block();
}

// The block works on the caller's values: what it assigns to its parameters shows up in args after
// the call.
Value eval_block(const Value& b, std::span<Value> args) {
    if (!b.is_block()) throw_error(EG_NOMETHOD, base_sub::kNotBlock, "No exported method", "EVAL", {b});
    return b.block()->call(args);
}

// Here the arguments are this function's own copy, so assignments to parameters are lost when it
// returns.
Value eval_block(const Value& b, std::vector<Value> args) { return eval_block(b, std::span<Value>(args)); }

// Blocks and expressions already handed out keep working, as they share ownership of what they
// need.
void clear_expr_cache() {
    for (CompileMode m : {CompileMode::Full, CompileMode::Pure, CompileMode::Report}) cache(m).clear();
}
std::size_t expr_cache_size() {
    return cache(CompileMode::Full).size() + cache(CompileMode::Pure).size() + cache(CompileMode::Report).size();
}

std::string expr_type(std::string_view text) {
    ProtectedSection guard;  // TYPE() answers "U..." for what fails; nothing reaches the error handler
    ExprRef e;
    // Compiling and evaluating are caught apart because the answers differ: an unknown function
    // gives "UI", other compile errors "UE", and an error while running "U".
    try {
        e = compile(text);
    } catch (const CompileError& ce) {
        return ce.info().gen_code == EG_NOFUNC ? "UI" : "UE";
    }
    try {
        // The expression is really evaluated, so its side effects happen: asking the type of x :=
        // 1 sets x.
        Value v = e->eval();
        return std::string(1, v.type_letter());
    } catch (const Error&) {
        return "U";
    }
}

// A count rather than a flag, so that it stays true until the outermost of several nested look-ups
// has ended.
bool in_report_lookup() { return expr_detail::g_report_lookups > 0; }

}  // namespace rt
