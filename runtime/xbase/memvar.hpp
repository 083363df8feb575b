// PUBLIC and PRIVATE variables with the runtime's dynamic scope. A PRIVATE belongs to a frame (one per function
// that declared PRIVATEs); a callee sees and changes its callers' PRIVATEs by name; a PRIVATE hides a PUBLIC or an
// outer PRIVATE of the same name; a frame's PRIVATEs vanish when the frame is popped. Names are case-insensitive
// and kept in full (only .MEM files cut them to 10 characters, see memfile.hpp).
//
//   void foo() {
//       rt::PrivateScope scope;                 // releases foo's PRIVATEs on return or exception
//       scope.declare("nLp", rt::Value::integer(0));
//       bar();                                  // bar sees nLp by name
//   }
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runtime/xbase/value.hpp"

namespace rt {

class Memvars {
public:
    // Everything a name has: the stack of its declarations, innermost last. The slot of a name lives as long as
    // the store (the evaluator keeps pointers to slots), declarations come and go.
    struct Binding {
        int frame;  // 0 for PUBLIC
        std::unique_ptr<Value> value;
    };
    struct Slot {
        std::string name;  // upper case, in full
        std::vector<Binding> stack;
        Value* visible() { return stack.empty() ? nullptr : stack.back().value.get(); }
    };

    Memvars();

    // The visible variable, or nullptr.
    Value* find(std::string_view name);
    bool exists(std::string_view name) { return find(name) != nullptr; }
    // VALTYPE letter of the visible variable, 'U' when none.
    char type_of(std::string_view name);
    bool is_public(std::string_view name);

    // PUBLIC: a new public starts as .F., as in the runtime; declaring an existing public keeps its value.
    Value& declare_public(std::string_view name);
    // PRIVATE in the current frame; declaring it twice in the same frame re-initialises it.
    Value& declare_private(std::string_view name, Value init = Value());
    // PRIVATE in a given frame (1 .. depth()): what a scope guard uses while callees' frames are open.
    Value& declare_private_in(int frame, std::string_view name, Value init = Value());
    // Assigns the visible variable, or creates a PRIVATE of the current frame (the runtime's rule for an
    // assignment to an undeclared name).
    Value& assign(std::string_view name, Value v);
    // RELEASE: the visible declaration of `name` goes away (an outer one becomes visible again).
    bool release(std::string_view name);

    // Frames. The base frame (depth 1) always exists; PRIVATEs declared there live until clear().
    void push_frame();
    void pop_frame();
    int depth() const { return static_cast<int>(frames_.size()); }

    // The slot of a name, created empty when unknown (the evaluator caches it).
    Slot& slot(std::string_view name);

    // Visible variables whose names match a mask (`*` and `?`, case-insensitive; "*" or empty is all), in name
    // order; `like` false gives those NOT matching (SAVE ALL EXCEPT).
    std::vector<std::pair<std::string, Value*>> visible(std::string_view mask = "*", bool like = true);

    // Drops all variables and frames (tests, xbtool).
    void clear();

private:
    std::unordered_map<std::string, std::unique_ptr<Slot>> slots_;
    std::vector<std::vector<Slot*>> frames_;  // names declared in each frame
};

// The process-wide store.
Memvars& memvars();

// Declares PRIVATEs for the life of a C++ scope: push a frame on construction, pop it on destruction (also when an
// exception passes).
class PrivateScope {
public:
    PrivateScope();
    ~PrivateScope();
    PrivateScope(const PrivateScope&) = delete;
    PrivateScope& operator=(const PrivateScope&) = delete;

    Value& declare(std::string_view name, Value init = Value());

private:
    int depth_;
};

// Wildcard match of a variable name against a mask ("up_*", "DOD*", "*", "?"), case-insensitive.
bool name_matches_mask(std::string_view name, std::string_view mask);

}  // namespace rt
