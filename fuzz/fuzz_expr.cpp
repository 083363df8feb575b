// Fuzzes the expression compiler and evaluator: any text must compile or raise CompileError, and evaluating what
// compiled must give a value or raise rt::Error, never crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/memvar.hpp"

namespace {

// A small table so that field references and aliases are exercised too.
class FuzzArea : public rt::WorkAreaAccess {
public:
    int current_area() const override { return cur_; }
    int area_of_alias(std::string_view a) const override { return a == "T" ? 1 : a == "U" ? 2 : 0; }
    int field_slot(int area, std::string_view n) const override {
        if (area < 1 || area > 2) return -1;
        return n == "A" ? 0 : n == "B" ? 1 : n == "C" ? 2 : -1;
    }
    void read_field(int, int slot, rt::Value& out) override {
        switch (slot) {
            case 0: out = rt::Value("Łódź  "); break;
            case 1: out = rt::Value::number(12.5, 8, 2); break;
            default: out = rt::Value(rt::Date::from_ymd(2024, 2, 29)); break;
        }
    }
    void write_field(int, int, const rt::Value&) override {}
    int select_area(int a) override {
        int p = cur_;
        cur_ = a;
        return p;
    }

private:
    int cur_ = 1;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzArea area;
    static bool init = [] {
        rt::set_workarea_access(&area);
        return true;
    }();
    (void)init;
    if (size > 4096) return 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    rt::memvars().clear();
    rt::memvars().declare_private("CVAR", rt::Value("1+A"));
    rt::memvars().declare_private("NVAR", rt::Value::integer(3));
    rt::memvars().declare_private("AVAR", rt::Value::array(3));
    try {
        rt::ExprRef e = rt::compile(text);
        rt::Value v = e->eval();
        if (v.is_block()) rt::eval_block(v, {rt::Value::integer(1), rt::Value("x")});
        (void)rt::display_text(v);
    } catch (const rt::Error&) {}
    try {
        (void)rt::compile(text, rt::CompileMode::Pure);  // the restricted compiler refuses, never crashes
    } catch (const rt::Error&) {}
    rt::clear_expr_cache();
    rt::memvars().clear();
    rt::collect_array_cycles();  // arrays the text made hold themselves: freed, not leaked
    return 0;
}
