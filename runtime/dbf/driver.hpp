// The table driver hook. Every open, close, append and lock operation of a work area goes through the driver the area
// was opened with, so a layer over the default driver (the lock registry) sees each of them, implicit unlocks
// included (a record lock that releases the others, an append that releases them, closing a table with locks held).
//
//   class Registry : public rt::dbf::DriverDecorator { ... override what it needs, call the base to pass on ... };
//   auto prev = rt::dbf::set_default_driver(std::make_shared<Registry>(rt::dbf::default_driver()));
//   ...
//   rt::dbf::set_default_driver(prev);   // put back
#pragma once

#include "runtime/dbf/table.hpp"

#include <memory>
#include <string>

namespace rt::dbf {

struct OpenRequest {
    std::string path;  // resolved DBF path
    std::string alias;
    int area = 0;  // work area the table opens in
    OpenOptions options;
};

class TableDriver {
public:
    virtual ~TableDriver() = default;
    virtual std::string name() const = 0;

    virtual std::unique_ptr<Table> open(const OpenRequest& req) = 0;
    // The work area has released its locks (through unlock calls) before close.
    virtual void close(int area, std::unique_ptr<Table> table) = 0;
    // Adds a new record (blank or given) and returns its number; the caller holds the append lock. In an exclusive
    // open the default driver only counts it: the work area writes it once, at its next write.
    virtual std::uint32_t append(int area, Table& t, const std::string& record) = 0;

    virtual bool lock_file(int area, Table& t) = 0;
    virtual void unlock_file(int area, Table& t) = 0;
    virtual bool lock_record(int area, Table& t, std::uint32_t recno) = 0;
    virtual void unlock_record(int area, Table& t, std::uint32_t recno) = 0;
    virtual bool lock_append(int area, Table& t) = 0;
    virtual void unlock_append(int area, Table& t) = 0;
};

// The standard DBF/DBT/NTX driver.
class DefaultDriver : public TableDriver {
public:
    std::string name() const override { return "DBFNTX"; }
    std::unique_ptr<Table> open(const OpenRequest& req) override;
    void close(int area, std::unique_ptr<Table> table) override;
    std::uint32_t append(int area, Table& t, const std::string& record) override;
    bool lock_file(int area, Table& t) override;
    void unlock_file(int area, Table& t) override;
    bool lock_record(int area, Table& t, std::uint32_t recno) override;
    void unlock_record(int area, Table& t, std::uint32_t recno) override;
    bool lock_append(int area, Table& t) override;
    void unlock_append(int area, Table& t) override;
};

// Passes every operation to the driver below; derive and override what to observe or change.
class DriverDecorator : public TableDriver {
public:
    explicit DriverDecorator(std::shared_ptr<TableDriver> inner) : inner_(std::move(inner)) {}
    const std::shared_ptr<TableDriver>& inner() const { return inner_; }

    std::string name() const override { return inner_->name(); }
    std::unique_ptr<Table> open(const OpenRequest& req) override { return inner_->open(req); }
    void close(int area, std::unique_ptr<Table> table) override { inner_->close(area, std::move(table)); }
    std::uint32_t append(int area, Table& t, const std::string& record) override {
        return inner_->append(area, t, record);
    }
    bool lock_file(int area, Table& t) override { return inner_->lock_file(area, t); }
    void unlock_file(int area, Table& t) override { inner_->unlock_file(area, t); }
    bool lock_record(int area, Table& t, std::uint32_t recno) override { return inner_->lock_record(area, t, recno); }
    void unlock_record(int area, Table& t, std::uint32_t recno) override { inner_->unlock_record(area, t, recno); }
    bool lock_append(int area, Table& t) override { return inner_->lock_append(area, t); }
    void unlock_append(int area, Table& t) override { inner_->unlock_append(area, t); }

private:
    std::shared_ptr<TableDriver> inner_;
};

// The driver new opens use. set_default_driver returns the previous one (to put it back); nullptr restores the
// standard driver.
std::shared_ptr<TableDriver> default_driver();
std::shared_ptr<TableDriver> set_default_driver(std::shared_ptr<TableDriver> d);

}  // namespace rt::dbf
