/*
 * Keeps the procedure-frame stack and takes each raised error to the installed handler.
 * Constructing an Error leads through error_raised and ask_error_handler to call_handler, unless
 * the error is already answered, no handler is set or a protected section is open. Everything
 * lives in one process-wide HandlerState, whose depths and frames are kept in balance by scope
 * objects that must end in reverse order of their making.
 */
#include "runtime/xbase/error_handler.hpp"

#include <cstdio>
#include <cstdlib>

#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"

namespace rt {

namespace {

struct LiveFrame {
    // A view, not a copy: the text given to ProcFrame must outlive the frame.
    std::string_view name;
    int line;
};

struct HandlerState {
    std::vector<LiveFrame> frames;
    ErrorHandler handler;
    int protected_depth = 0;
    int no_args_depth = 0;
    // Points at the copy inside call_handler, and is non-null just while the handler runs.
    const ErrorInfo* in_hand = nullptr;
    bool neterr = false;
    ProgramEndFn end;
};

HandlerState& state() {
    static HandlerState s;
    return s;
}

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (to_upper(static_cast<unsigned char>(a[i])) != to_upper(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// An error raised inside the handler that the handler does not catch itself: nothing more is tried.
[[noreturn]] void last_resort(const ErrorInfo& original) {
    std::string line = cp852_to_utf8(error_summary(original));
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    end_program(1);
}

Value call_handler(ErrorInfo& e) {
    HandlerState& s = state();
    // An error raised by the running handler outside a protected section comes back here. It ends
    // the program, and the error printed is the first one, not the new one.
    if (s.in_hand) last_resort(*s.in_hand);
    // The handler works on its own copy: the error it was given must stay as raised while it runs.
    ErrorInfo copy = e;
    s.in_hand = &copy;
    // Clears in_hand on a normal return and on an exception alike; left set, it would make the
    // next error look like one raised inside the handler.
    struct Reset {
        ~Reset() { state().in_hand = nullptr; }
    } reset;
    try {
        return s.handler(copy);
    } catch (const ProgramEnd&) {
        throw;
    } catch (...) {
        last_resort(copy);
    }
}

}  // namespace

// ---- frames

ProcFrame::ProcFrame(std::string_view name, int line) {
    auto& f = state().frames;
    if (!f.empty() && f.back().line == 0 && same_name(f.back().name, name)) {
        f.back().line = line;
        return;
    }
    f.push_back({name, line});
    pushed_ = true;
}

ProcFrame::~ProcFrame() {
    if (pushed_) state().frames.pop_back();
}

std::vector<ProcEntry> call_stack() {
    const auto& f = state().frames;
    std::vector<ProcEntry> out;
    out.reserve(f.size());
    for (auto it = f.rbegin(); it != f.rend(); ++it) out.push_back({std::string(it->name), it->line});
    return out;
}

std::size_t frame_depth() { return state().frames.size(); }

// ---- error object

Value error_value(ErrorInfo info) { return Value(ObjectRef(std::make_shared<ErrorObject>(std::move(info)))); }

const ErrorInfo* error_of(const Value& v) {
    if (!v.is_object()) return nullptr;
    auto* o = dynamic_cast<const ErrorObject*>(v.object().get());
    return o ? &o->info : nullptr;
}

// ---- handler

ErrorHandler set_error_handler(ErrorHandler handler) {
    ErrorHandler old = std::move(state().handler);
    state().handler = std::move(handler);
    return old;
}

bool has_error_handler() { return static_cast<bool>(state().handler); }

ProtectedSection::ProtectedSection() { ++state().protected_depth; }
ProtectedSection::~ProtectedSection() { --state().protected_depth; }
bool in_protected_section() { return state().protected_depth > 0; }

NoErrorArguments::NoErrorArguments() { ++state().no_args_depth; }
NoErrorArguments::~NoErrorArguments() { --state().no_args_depth; }

std::optional<Value> ask_error_handler(ErrorInfo& e) {
    HandlerState& s = state();
    // A stack recorded earlier is kept, since the frames may have unwound by the time the handler
    // is asked.
    if (e.call_stack.empty()) e.call_stack = call_stack();
    if (s.no_args_depth > 0) e.args.clear();
    if (!s.handler || s.protected_depth > 0) return std::nullopt;
    e.answered = true;
    return call_handler(e);
}

// Must be called from inside a catch block, because the bare throw passes on the exception being
// handled there. An error raised in a protected section was not shown to the handler, so it is
// asked now.
void rethrow_unexpected(Error& e) {
    if (!e.info().answered) (void)ask_error_handler(e.info());
    throw;
}

const ErrorInfo* error_in_hand() { return state().in_hand; }
bool handler_active() { return state().in_hand != nullptr; }

void error_raised(ErrorInfo& e) {
    if (e.answered) {
        if (state().no_args_depth > 0) e.args.clear();
        return;
    }
    (void)ask_error_handler(e);
}

// ---- program end

ProgramEndFn set_program_end(ProgramEndFn fn) {
    ProgramEndFn old = std::move(state().end);
    state().end = std::move(fn);
    return old;
}

void end_program(int status) {
    // The hook may leave by an exception; if it returns, the process exits here with the same
    // status.
    if (state().end) state().end(status);
    std::exit(status);
}

bool neterr() { return state().neterr; }
void set_neterr(bool on) { state().neterr = on; }

// Frames, depths, handler and end hook all go at once, so no ProcFrame or section object may be
// alive: its destructor would pop or count down the fresh state.
void reset_error_handling() { state() = HandlerState{}; }

// ---- answers

Value zero_divisor(int sub_code, const char* operation, const Value& a, const Value& b) {
    ErrorInfo e;
    e.gen_code = EG_ZERODIV;
    e.sub_code = sub_code;
    e.description = "Zero divisor";
    e.operation = operation;
    e.can_substitute = true;
    e.args = {a, b};
    // Asked before an Error exists, so that a numeric answer can become the result of the division
    // without a throw. With any other answer the error is thrown, and its answered flag keeps the
    // constructor from asking twice.
    std::optional<Value> answer = ask_error_handler(e);
    if (answer && answer->is_number()) return *answer;
    throw Error(std::move(e));
}

namespace {

const StateReset error_handling_reset("runtime: error handling", reset_error_handling, ResetStage::Runtime);

}  // namespace

}  // namespace rt
