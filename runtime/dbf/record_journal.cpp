#include "runtime/dbf/record_journal.hpp"

#include <utility>

#include "runtime/state/state_reset.hpp"

namespace rt::dbf {

namespace {

RecordJournal* g_journal = nullptr;

const rt::StateReset journal_reset(
    "runtime: record journal", [] { g_journal = nullptr; }, rt::ResetStage::Runtime);

}  // namespace

RecordJournal* set_record_journal(RecordJournal* journal) { return std::exchange(g_journal, journal); }

RecordJournal* record_journal() { return g_journal; }

}  // namespace rt::dbf
