/*
 * Carries out table operations by handing them straight to Table, without using the work area
 * number, and keeps the process-wide choice of driver. The standard driver and the current one sit
 * in two function-local statics, built on first use, so the order of static initialization across
 * files does not matter. Replacing the current one leaves the standard one intact to return to.
 */
#include "runtime/dbf/driver.hpp"

#include "runtime/state/state_reset.hpp"

namespace rt::dbf {

std::unique_ptr<Table> DefaultDriver::open(const OpenRequest& req) { return Table::open(req.path, req.options); }

void DefaultDriver::close(int, std::unique_ptr<Table> table) { table.reset(); }

std::uint32_t DefaultDriver::append(int, Table& t, const std::string& record) {
    // Only a shared open uses the bytes of `record`; an exclusive one ignores them.
    return t.shared() ? t.append_record(record.data()) : t.append_deferred();
}

bool DefaultDriver::lock_file(int, Table& t) { return t.lock_file(); }
void DefaultDriver::unlock_file(int, Table& t) { t.unlock_file(); }
bool DefaultDriver::lock_record(int, Table& t, std::uint32_t recno) { return t.lock_record(recno); }
void DefaultDriver::unlock_record(int, Table& t, std::uint32_t recno) { t.unlock_record(recno); }
bool DefaultDriver::lock_append(int, Table& t) { return t.lock_append(); }
void DefaultDriver::unlock_append(int, Table& t) { t.unlock_append(); }

namespace {
std::shared_ptr<TableDriver>& standard() {
    static std::shared_ptr<TableDriver> d = std::make_shared<DefaultDriver>();
    return d;
}
std::shared_ptr<TableDriver>& current() {
    static std::shared_ptr<TableDriver> d = standard();
    return d;
}
}  // namespace

std::shared_ptr<TableDriver> default_driver() { return current(); }

std::shared_ptr<TableDriver> set_default_driver(std::shared_ptr<TableDriver> d) {
    auto prev = current();
    // Null brings back the same standard instance, not a new one.
    current() = d ? std::move(d) : standard();
    return prev;
}

namespace {

const rt::StateReset driver_reset(
    "runtime: default table driver", [] { set_default_driver(nullptr); }, rt::ResetStage::Runtime);

}  // namespace

}  // namespace rt::dbf
