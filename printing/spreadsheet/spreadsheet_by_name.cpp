/*
 * Makes the spreadsheet functions callable by name from expressions. The entries unpack positional
 * arguments into what the C++ functions expect and wrap the result in a Value; functions without a
 * result give an empty one. Drivers are handed out as objects that expose only a class name here.
 */
#include "printing/spreadsheet/spreadsheet_by_name.hpp"

#include "printing/spreadsheet/cells.hpp"
#include "printing/spreadsheet/spreadsheet_output.hpp"
#include "runtime/xbase/args.hpp"

namespace hr {

using rt::Value;
using namespace rt::args;

namespace {

// A driver as an expression sees it.
template <class D>
class DriverRef : public rt::Object {
public:
    // Holds a share of the driver, so the driver lives on while an expression keeps the object.
    // The name is a view and must point to text that lasts, as the literals passed below do.
    DriverRef(std::shared_ptr<D> d, std::string_view name) : d_(std::move(d)), name_(name) {}
    std::string_view class_name() const override { return name_; }

private:
    std::shared_ptr<D> d_;
    std::string_view name_;
};

// A missing driver gives an empty Value rather than an object around nullptr, so the expression
// can tell the two apart.
template <class D>
Value driver_value(std::shared_ptr<D> d, std::string_view name) {
    if (!d) return Value();
    return Value(rt::ObjectRef(std::make_shared<DriverRef<D>>(std::move(d), name)));
}

// The tested function is a template argument, so each instance is a plain function that the
// registry can take without a capture.
template <bool (*F)()>
Value test(Args) {
    return Value(F());
}

}  // namespace

void register_spreadsheet_functions(rt::FunctionRegistry& r) {
    r.add("PRNTOXML", [](Args a) { return Value(PRNTOXML(text_or(a, 0))); });
    r.add("PRNTOCSV", [](Args a) { return Value(PRNTOCSV(text_or(a, 0))); });
    r.add("PRNTOEXCEL", [](Args a) { return Value(PRNTOEXCEL(text_or(a, 0))); });
    r.add("EXCELDEVOUT", [](Args a) {
        EXCELDEVOUT(arg(a, 0));
        return Value();
    });
    r.add("SETCALCDATE", [](Args) { return Value(SETCALCDATE()); });
    r.add("OPENXML", [](Args a) {
        OPENXML(text_or(a, 0));
        return Value();
    });
    r.add("ISVALUENUMERIC", [](Args a) { return Value(ISVALUENUMERIC(text_or(a, 0))); });
    r.add("COMADOT", [](Args a) { return Value(COMADOT(text_or(a, 0))); });
    r.add("DELSEP", [](Args a) { return Value(DELSEP(text_or(a, 0), text_or(a, 1, ","))); });
    r.add("PREDEFENT", [](Args a) { return Value(PREDEFENT(text_or(a, 0))); });
    r.add("GETFILETOSAVE", [](Args a) { return Value(GETFILETOSAVE(text_or(a, 0))); });
    r.add("GETCSVFILETOSAVE", [](Args a) { return Value(GETCSVFILETOSAVE(text_or(a, 0))); });
    r.add("SETCSVSEPARATOR", [](Args a) {
        // Anything but text becomes nullopt, which leaves the separator alone and just returns the
        // current one.
        const Value& v = arg(a, 0);
        return Value(SETCSVSEPARATOR(v.is_text() ? std::optional<std::string>(v.text()) : std::nullopt));
    });
    r.add("GETPRNEXCEL", [](Args) { return driver_value(GETPRNEXCEL(), "TXLSXDRVR"); });
    r.add("GETPRNXML", [](Args) { return driver_value(GETPRNXML(), "TXMLDRVR"); });
    r.add("GETPRNCSV", [](Args) { return driver_value(GETPRNCSV(), "TCSVDRVR"); });
    r.add("ISEXCEL", test<ISEXCEL>);
    r.add("ISPUREEXCEL", test<ISPUREEXCEL>);
    r.add("ISXML", test<ISXML>);
    r.add("ISCSV", test<ISCSV>);
    r.add("ISACTIVEXML", test<ISACTIVEXML>);
    r.add("ISACTIVECSV", test<ISACTIVECSV>);
    r.add("ISPRNEXCEL", test<ISPRNEXCEL>);
    r.add("KELPPARSEXC", [](Args) {
        KELPPARSEXC();
        return Value();
    });
    r.add("TCSVDRVR", [](Args a) { return Value(write_csv_rows(text_or(a, 0), arg(a, 1))); });
}

}  // namespace hr
