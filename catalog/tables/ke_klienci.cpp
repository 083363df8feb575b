// Catalogue module KE_KLIENCI (customers).
#include "catalog/tables/catalog_rows.hpp"

namespace hr::catalog {

namespace {

// Countries: always opened with an explicit folder (the personnel module keeps its copy in its own data folder).
constexpr IndexRow kKrajpIdx[] = {{"KRAJP.NTX", "FIELD->KODKRAJU"}};
constexpr FieldRow kKrajpFields[] = {{"KODKRAJU", 'C', 2, 0},
                                     {"OPIS", 'C', 30, 0},
                                     {"UE", 'L', 1, 0, fill_expr("TOUE(FIELD->KODKRAJU)")},
                                     {"OBYW", 'C', 25, 0}};

constexpr TableRow kRows[] = {
    {225, "KRAJP", nullptr, nullptr, "KRAJP.DBF", nullptr, "04_BA0", kKrajpIdx, kKrajpFields},
};

}  // namespace

const CatalogModule& ke_klienci() {
    static const CatalogModule m{"KE_KLIENCI", kRows, false};
    return m;
}

}  // namespace hr::catalog
