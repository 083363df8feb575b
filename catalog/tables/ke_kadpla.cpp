// Catalogue module KE_KADPLA (personnel and payroll).
#include <vector>

#include "catalog/catalog_rows.hpp"
#include "catalog/tables/kadpla_tables.hpp"

namespace hr::catalog {

// Joins the employee, register and payroll rows, in that order, into one vector on the first call;
// the vector and the module built from it are function statics, so the returned reference stays
// valid.
const CatalogModule& ke_kadpla() {
    static const std::vector<TableRow> rows = [] {
        std::vector<TableRow> v(kadpla_employee_rows().begin(), kadpla_employee_rows().end());
        v.insert(v.end(), kadpla_register_rows().begin(), kadpla_register_rows().end());
        v.insert(v.end(), kadpla_payroll_rows().begin(), kadpla_payroll_rows().end());
        return v;
    }();
    static const CatalogModule m{"KE_KADPLA", rows, false};
    return m;
}

}  // namespace hr::catalog
