// The parameter stores and VARSAVE, called by name.
#include "runtime/xbase/args.hpp"
#include "runtime/xbase/functions.hpp"
#include "startup/datasets/register.hpp"
#include "startup/stores/memstore.hpp"
#include "startup/stores/stores.hpp"

namespace hr {

namespace {

using namespace rt::args;

// Flags follow the xBase notion of emptiness, not only logical values: 0, an empty text or NIL
// mean no, while a non-empty text such as "N" means yes.
bool not_empty(const rt::Value& v) { return !rt::is_empty(v); }

rt::Value as_array(const Items& items) { return rt::Value::array(rt::Array(items.begin(), items.end())); }
// An argument that is not an array becomes an empty list, so a writer called by name still runs
// and answers for that empty list itself.
Items items_arg(const rt::Value& v) { return v.is_array() ? Items(v.array_items()) : Items{}; }

}  // namespace

// Binds each store function to its name in the registry. The lambdas turn positional arguments
// into the typed C++ parameters and wrap results back into values; item lists cross this boundary
// as arrays copied in both directions.
void register_store_functions(rt::FunctionRegistry& r) {
    r.add("KADRYUP", [](Args a) { return KADRYUP(int_or(a, 0, 0), not_empty(arg(a, 1))); });
    r.add("KADPLA", [](Args a) { return KADPLA(int_or(a, 0, 0), not_empty(arg(a, 1))); });
    r.add("ZUSMEM", [](Args a) { return ZUSMEM(int_or(a, 0, 0), not_empty(arg(a, 1))); });
    r.add("KZPMEM", [](Args a) { return KZPMEM(int_or(a, 0, 0), not_empty(arg(a, 1))); });
    r.add("INICKADUP", [](Args) { return as_array(INICKADUP()); });
    r.add("INICKADPLA", [](Args) { return as_array(INICKADPLA()); });
    r.add("INICZUSMEM", [](Args) { return as_array(INICZUSMEM()); });
    r.add("INICKZPMEM", [](Args) { return as_array(INICKZPMEM()); });
    r.add("ZAPKADRYUP", [](Args a) { return rt::Value(ZAPKADRYUP(items_arg(arg(a, 0)))); });
    r.add("ZAPKADPLA", [](Args a) { return rt::Value(ZAPKADPLA(items_arg(arg(a, 0)))); });
    r.add("ZAPZUSMEM", [](Args a) { return rt::Value(ZAPZUSMEM(items_arg(arg(a, 0)))); });
    r.add("ZAPKZPMEM", [](Args a) { return rt::Value(ZAPKZPMEM(items_arg(arg(a, 0)))); });

    r.add("ZUSUBSPMEM", [](Args a) {
        std::optional<Items> items;
        // The optional stays unset unless the fourth argument is an array, so ZUSUBSPMEM can tell
        // no items given from an empty array.
        if (arg(a, 3).is_array()) items = items_arg(arg(a, 3));
        return ZUSUBSPMEM(int_or(a, 0, 0), not_empty(arg(a, 1)), arg(a, 2), items);
    });
    // The period is handed on as a raw value because it may be a numeric year or a yymm text;
    // converting it here would lose that difference.
    r.add("SETZUSUBSPMEM",
          [](Args a) { return as_array(SETZUSUBSPMEM(arg(a, 0), not_empty(arg(a, 1)), not_empty(arg(a, 2)))); });
    r.add("USTZUSUBSPMEM", [](Args a) { return rt::Value(USTZUSUBSPMEM(text_or(a, 0), not_empty(arg(a, 1)))); });
    r.add("ZAPZUSUBSPMEM", [](Args a) { return rt::Value(ZAPZUSUBSPMEM(items_arg(arg(a, 0)), text_or(a, 1))); });

    r.add("CZYT_DOD_PAR", [](Args) {
        // CZYT_DOD_PAR returns nothing, so a NIL is supplied as the result for the caller by name.
        CZYT_DOD_PAR();
        return rt::Value();
    });
    r.add("SAVEDODPAR", [](Args) { return rt::Value(SAVEDODPAR()); });
    r.add("VARSAVE", [](Args a) { return rt::Value(VARSAVE(text_or(a, 0), text_or(a, 1))); });
}

}  // namespace hr
