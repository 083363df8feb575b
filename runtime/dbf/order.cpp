#include "runtime/dbf/order.hpp"

#include "runtime/dbf/error.hpp"
#include "runtime/dbf/order_waiting.hpp"
#include "runtime/dbf/osfile.hpp"
#include "runtime/dbf/probe.hpp"
#include "runtime/dbf/record_journal.hpp"
#include "runtime/dbf/update_log.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/ntx/ntx.hpp"

#include <fcntl.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "runtime/text/codepage.hpp"

namespace rt::dbf {

namespace {

// An index left half updated by a writer that died, opened read-only (a check, which must say so): its own
// sub-code, so that the system can tell it from a damaged file.
constexpr int kSubInterruptedUpdate = 1014;

// The station's own copies of indexes waiting for their rebuild: "<prefix><pid>-<n>.ntx" in the temporary folder.
constexpr std::string_view kPrivatePrefix = "dovur-ntx-";

struct SelectGuard {
    Workspace& ws;
    int prev;
    SelectGuard(Workspace& w, int n) : ws(w), prev(w.select(n)) {}
    ~SelectGuard() { ws.select(prev); }
};

[[noreturn]] void rethrow_ntx(const ntx::NtxError& e, const std::string& path) {
    switch (e.kind()) {
        case ntx::NtxError::Kind::Io: throw DbError(EG_OPEN, 1003, e.os_code(), path, "index", e.what());
        case ntx::NtxError::Kind::Argument: throw DbError(EG_ARG, 1001, 0, path, "index", e.what());
        default: throw DbError(EG_CORRUPTION, kSubCorruption, 0, path, "index", e.what());
    }
}

char type_of(const Value& v) {
    if (v.is_text()) return 'C';
    if (v.is_number()) return 'N';
    if (v.is_date()) return 'D';
    if (v.is_logical()) return 'L';
    return 'U';
}

// Reads key, FOR and flags from an index header directly (when the engine refuses a half-written file).
bool read_raw_header(const std::string& path, ntx::IndexSpec& spec) {
    try {
        ProtectedSection guard;
        OsFile f = OsFile::open(path, false);
        char h[ntx::kPageSize];
        if (f.read_at(0, h, sizeof h) != sizeof h) return false;
        auto text = [&](int off) {
            std::size_t n = 0;
            while (n < 256 && h[off + static_cast<int>(n)] != '\0') ++n;
            return std::string(h + off, n);
        };
        spec.key_expr = text(22);
        spec.for_expr = ntx::header_for_text(reinterpret_cast<const unsigned char*>(h));
        spec.unique = h[278] != 0;
        spec.descending = h[280] != 0;
        return !spec.key_expr.empty();
    } catch (const DbError&) {
        return false;
    }
}

// The records a build over a scope takes, in the order the walk through the controlling order met them, with the
// images the walk read of them from the second on (the first may hold changes not written yet) while they fit in a
// few MB: the build then reads none of them again. The images' buffer stays from one build to the next: fresh
// memory for every search would cost more in page faults than the reads it saves.
class Scope {
public:
    static constexpr std::size_t kKeep = 4 * 1024 * 1024;
    std::vector<std::uint32_t> records;
    std::size_t imaged = 0;  // records from the second on whose image is kept

    Scope() {
        if (t_images_busy) return;  // a build inside a build's key: reads its records
        t_images_busy = owner_ = true;
        kept().clear();
    }
    ~Scope() {
        if (owner_) t_images_busy = false;
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

    // Keeps the image of the record the walk takes next; false once one does not fit.
    bool keep(const std::string& image) {
        if (!owner_ || kept().size() + image.size() > kKeep) return false;
        kept().insert(kept().end(), image.begin(), image.end());
        return true;
    }
    void done(std::size_t len) {
        if (owner_ && !records.empty()) imaged = std::min(kept().size() / len, records.size() - 1);
    }
    const char* image(std::size_t i, std::size_t len) const {
        return i >= 1 && i <= imaged ? kept().data() + (i - 1) * len : nullptr;
    }

private:
    static std::vector<char>& kept() {
        thread_local std::vector<char> images;
        return images;
    }
    static thread_local bool t_images_busy;
    bool owner_ = false;
};
thread_local bool Scope::t_images_busy = false;

}  // namespace

namespace {
ntx::OpenOptions ntx_options(WorkArea& wa, char type, const std::uint64_t* id = nullptr);
}  // namespace

class OrderImpl : public Order, private HeldWrites {
public:
    OrderImpl(WorkArea& wa, std::string path) : wa_(wa), path_(std::move(path)) {}
    ~OrderImpl() override {
        release_writes(this);  // the index writes what it holds as it closes
        drop_private();
    }
    OrderImpl(const OrderImpl&) = delete;
    OrderImpl& operator=(const OrderImpl&) = delete;

    const std::string& path() const override { return path_; }
    const std::string& key_text() const override { return key_text_; }
    const std::string& for_text() const override { return for_text_; }
    bool unique() const override { return idx_->unique(); }
    bool descending() const override { return idx_->descending(); }
    char key_type() const override { return type_; }
    int key_len() const override { return idx_->key_size(); }
    int key_dec() const override { return idx_->key_decimals(); }

    std::string key_from_value(const Value& v, int size, int dec) const {
        switch (type_of(v)) {
            case 'C': {
                std::string s = v.text().substr(0, static_cast<std::size_t>(size));
                s.resize(static_cast<std::size_t>(size), ' ');
                return s;
            }
            case 'N': return ntx::numeric_key(v.number(), size, dec);
            case 'D': return ntx::date_key(encode_date(v.date()));
            case 'L': return ntx::logical_key(v.logical());
        }
        throw DbError(EG_DATATYPE, kSubDataType, 0, path_, key_text_, "Key expression gives no key value");
    }

    // A key or FOR text that reaches back into the table layer (moves, writes, updates this index) would recurse
    // without end: one evaluation of an order at a time.
    struct EvalGuard {
        OrderImpl& o;
        explicit EvalGuard(OrderImpl& x) : o(x) {
            if (o.evaluating_)
                throw DbError(EG_CORRUPTION, kSubRefusedExpression, 0, o.path_, o.key_text_,
                              "Key expression re-entered the table layer");
            o.evaluating_ = true;
        }
        ~EvalGuard() { o.evaluating_ = false; }
        EvalGuard(const EvalGuard&) = delete;
        EvalGuard& operator=(const EvalGuard&) = delete;
    };

    std::optional<std::string> current_key() override {
        EvalGuard eg(*this);
        SelectGuard g(Workspace::instance(), wa_.number());
        if (cond_) {
            Value c = cond_->eval();
            if (c.is_logical() && !c.logical()) return std::nullopt;
        }
        if (for_fn_ && !for_fn_()) return std::nullopt;
        Value v = key_->eval();
        if (type_of(v) != type_) throw DbError(EG_DATATYPE, kSubDataType, 0, path_, key_text_, "Key type changed");
        return key_from_value(v, idx_->key_size(), idx_->key_decimals());
    }

    std::string seek_bytes(const Value& v) const override {
        if (type_of(v) == 'C' && type_ == 'C') return v.text().substr(0, static_cast<std::size_t>(idx_->key_size()));
        if (type_of(v) == 'C') return v.text();
        if (type_of(v) == 'U') return std::string();
        return key_from_value(v, idx_->key_size(), idx_->key_decimals());
    }

    std::uint32_t at() const { return cur_->valid() ? cur_->recno() : 0; }
    std::uint32_t first() override {
        return wrap([&] {
            cur_->first();
            return at();
        });
    }
    std::uint32_t last() override {
        return wrap([&] {
            cur_->last();
            return at();
        });
    }
    std::uint32_t next() override {
        return wrap([&] {
            cur_->next();
            // The next entry's record lies anywhere in the file: fetched while this one is dealt with.
            if (!wa_.table().shared()) wa_.table().prefetch_record(cur_->peek_next());
            return at();
        });
    }
    std::uint32_t prev() override {
        return wrap([&] {
            cur_->prev();
            return at();
        });
    }
    std::uint32_t seek(const std::string& key, bool last, bool* match) override {
        return wrap([&] {
            *match = cur_->seek(key, last);
            return at();
        });
    }
    std::uint32_t locate(const std::string& key, std::uint32_t recno) override {
        return wrap([&] {
            cur_->locate(key, recno);
            return at();
        });
    }
    std::string cursor_key() const override { return cur_->valid() ? std::string(cur_->key()) : std::string(); }
    bool cursor_stale() override { return false; }

    bool replace(const std::optional<std::string>& before, const std::optional<std::string>& after,
                 std::uint32_t recno) override {
        std::optional<std::string_view> b, a;
        if (before) b = *before;
        if (after) a = *after;
        return wrap([&] { return idx_->replace(b, a, recno) ? 1u : 0u; }) != 0;
    }
    void insert(const std::string& key, std::uint32_t recno) override {
        wrap([&] { return idx_->insert(key, recno) ? 1u : 0u; });
    }
    bool remove(const std::string& key, std::uint32_t recno) override {
        return wrap([&] { return idx_->remove(key, recno) ? 1u : 0u; }) != 0;
    }
    std::size_t remove_record(std::uint32_t recno) override {
        return wrap([&] { return static_cast<std::uint32_t>(idx_->remove_record(recno)); });
    }
    void commit() override {
        wrap([&] {
            // inside an operation's journal, forced at its end (record_journal.hpp)
            const bool deferred = defer_sync(idx_->fd(), idx_->sync_mark());
            // Held exclusively, the pages can wait in memory for the journal's end, the file marked as being
            // changed meanwhile: a pass committing thousands of times writes each page once.
            if (deferred && !wa_.table().shared() && hold_writes(this)) return 0u;
            idx_->commit(!deferred);
            return 0u;
        });
    }
    void write_held() override {
        wrap([&] {
            idx_->commit(false);
            return 0u;
        });
    }
    void begin_changes() override {
        wrap([&] {
            idx_->begin_changes();
            return 0u;
        });
    }
    std::uint64_t file_id() const override { return id_; }

    std::vector<std::pair<std::string, std::uint32_t>> all_entries() override {
        std::vector<std::pair<std::string, std::uint32_t>> out;
        try {
            for (auto& e : idx_->entries()) out.emplace_back(std::move(e.key), e.recno);
        } catch (const ntx::NtxError& e) {
            rethrow_ntx(e, path_);
        }
        return out;
    }
    std::optional<std::string> check_structure() override {
        try {
            return idx_->verify();
        } catch (const ntx::NtxError& e) {
            return std::string(e.what());
        }
    }

    // The entries of an index built as `spec` says, over the records in scope (all of them without one). The table
    // is read in blocks; the entries are sorted in bounded memory (ntx::KeySorter).
    ntx::KeySorter collect(const Scope* scope, const std::function<void(std::uint32_t, std::uint32_t)>& progress,
                           const ntx::IndexSpec& spec) {
        EvalGuard eg(*this);
        // Every record passes through the area's buffer: the session goes on where it stood (a rebuild that waited
        // for the other stations runs just before a lock of the current record).
        struct Keep {
            WorkArea& wa;
            WorkArea::Position at;
            ~Keep() {
                try {
                    wa.restore_position(at);
                } catch (const std::exception&) {
                    wa.position_phantom();  // the record cannot be read again: the area stands at the end
                }
            }
        } keep{wa_, wa_.position()};
        Table& t = wa_.table();
        const int size = spec.key_size, dec = spec.key_decimals;
        std::uint32_t n = scope ? static_cast<std::uint32_t>(scope->records.size()) : t.refresh_count();
        ntx::KeySorter keys(spec);
        keys.reserve(n);
        std::uint32_t step = std::max<std::uint32_t>(1, n / 40);
        SelectGuard g(Workspace::instance(), wa_.number());
        RecordBlocks blocks(t);
        for (std::uint32_t i = 0; i < n; ++i) {
            std::uint32_t r = scope ? scope->records[i] : i + 1;
            if (!scope)
                wa_.load_from(r, blocks.record(r, n));
            else if (const char* image = scope->image(i, t.record_len()))
                wa_.load_from(r, image);
            else
                wa_.load(r);
            if (cond_) {
                Value c = cond_->eval();
                if (c.is_logical() && !c.logical()) continue;
            }
            if (for_fn_ && !for_fn_()) continue;
            Value v = key_->eval();
            if (type_of(v) != type_) throw DbError(EG_DATATYPE, kSubDataType, 0, path_, key_text_, "Key type changed");
            if (type_ == 'C')
                keys.add(std::string_view(v.text()).substr(0, static_cast<std::size_t>(size)), r);  // padded there
            else
                keys.add(key_from_value(v, size, dec), r);
            if (progress && (i + 1) % step == 0) progress(i + 1, n);
        }
        if (progress) progress(n, n);
        return keys;
    }

    void rebuild(WorkArea& wa, const std::function<void(std::uint32_t, std::uint32_t)>& progress) override {
        (void)wa;
        auto keys = collect(nullptr, progress, idx_->spec());
        if (waiting_) {
            // the caller keeps every writer away: the file itself is built again, the private copy goes
            rebuild_file(keys);
            return;
        }
        wrap([&] {
            idx_->rebuild(keys);
            cur_->reset();
            return 0u;
        });
        probe(Probe::IndexRebuilt);
    }

    // ---- an index waiting for its rebuild (order_waiting.hpp) ----

    // Builds the station's own copy from the table, in a private file, and reads through it.
    void open_private(const ntx::IndexSpec& spec, ntx::KeySorter& keys) {
        static std::atomic<unsigned> counter{0};
        std::error_code ec;
        std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
        if (ec) dir = std::filesystem::path(path_).parent_path();
        for (;;) {
            // made here, never found: a name another user placed in the shared folder is not followed
            private_path_ = (dir / (std::string(kPrivatePrefix) + std::to_string(getpid()) + "-" +
                                    std::to_string(counter++) + ".ntx"))
                                .string();
            int fd = ::open(private_path_.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
            if (fd >= 0) {
                ::close(fd);
                break;
            }
            if (errno != EEXIST) {
                int err = errno;
                private_path_.clear();
                throw_os(EG_CREATE, err, path_, "create");
            }
        }
        spec_ = spec;
        ntx::OpenOptions own;
        own.type = spec.type;
        own.shared = false;
        wrap([&] {
            idx_ = ntx::Index::create(private_path_, spec, keys, own);
            return 0u;
        });
        cur_ = std::make_unique<ntx::Cursor>(*idx_);
        waiting_ = true;
    }

    void drop_private() {
        if (private_path_.empty()) return;
        cur_.reset();
        idx_.reset();
        std::error_code ec;
        std::filesystem::remove(private_path_, ec);
        private_path_.clear();
    }

    void rebuild_file(ntx::KeySorter& keys) {
        std::unique_ptr<ntx::Index> idx;
        wrap([&] {
            idx = ntx::Index::rebuild_in_place(path_, spec_, keys, ntx_options(wa_, type_, &id_));
            return 0u;
        });
        probe(Probe::IndexRebuilt);
        use_file(std::move(idx));
    }

    void use_file(std::unique_ptr<ntx::Index> idx) {
        drop_private();
        idx_ = std::move(idx);
        cur_ = std::make_unique<ntx::Cursor>(*idx_);
        waiting_ = false;
    }

    bool finish(int tries) {
        if (!waiting_) return true;
        try {
            // rebuilt by another station meanwhile
            use_file(ntx::Index::open(path_, ntx_options(wa_, type_, &id_)));
            return true;
        } catch (const ntx::NtxError& e) {
            if (e.kind() != ntx::NtxError::Kind::Inconsistent) rethrow_ntx(e, path_);
        }
        Table& t = wa_.table();
        if (t.readonly() || !t.exclude_writers(tries)) return false;
        struct Admit {
            Table& t;
            ~Admit() { t.admit_writers(); }
        } admit{t};
        auto keys = collect(nullptr, {}, spec_);
        rebuild_file(keys);
        return true;
    }

    // Takes the open-mode lock on the index file: shared beside others, exclusive to replace it.
    void guard(bool exclusive) {
        guard_ = OsFile::open(path_, false);
        if (!guard_.try_flock(exclusive))
            throw DbError(EG_OPEN, 0, kDosSharingViolation, path_, "open", "Open error - sharing violation");
        id_ = UpdateLog::file_id(guard_.fd());
    }

    template <class F>
    std::uint32_t wrap(F f) {
        try {
            return f();
        } catch (const ntx::NtxError& e) {
            rethrow_ntx(e, path_);
        }
    }

    WorkArea& wa_;
    std::string path_;
    std::string key_text_, for_text_;
    ExprRef key_, cond_;
    std::function<bool()> for_fn_;
    char type_ = 'C';
    bool evaluating_ = false;
    OsFile guard_;
    std::uint64_t id_ = 0;
    bool waiting_ = false;
    std::string private_path_;  // the station's own copy while the file waits for its rebuild
    ntx::IndexSpec spec_;
    std::unique_ptr<ntx::Index> idx_;
    std::unique_ptr<ntx::Cursor> cur_;
};

namespace {

ntx::OpenOptions ntx_options(WorkArea& wa, char type, const std::uint64_t* id) {
    ntx::OpenOptions o;
    o.type = static_cast<ntx::KeyType>(type);
    o.shared = wa.table().shared();
    o.read_only = wa.table().readonly();
    if (o.shared && !o.read_only && id) {
        // a shared update of several pages is named in the table's crash state, not marked in the file
        Table* t = &wa.table();
        o.multi_page = [t, id](ntx::MultiPage m) {
            if (m == ntx::MultiPage::Begin) t->update_log().half_written(*id, true);
            if (m == ntx::MultiPage::FirstPageWritten) probe(Probe::IndexHalfWritten);
            if (m == ntx::MultiPage::End) t->update_log().half_written(*id, false);
        };
    }
    return o;
}

// Compiles key and FOR. A text from a file that calls what it may not makes the index unusable, with an error
// naming the file and the function.
void compile_texts(OrderImpl& o, CompileMode mode) {
    if (mode == CompileMode::Full) {
        o.key_ = rt::compile(o.key_text_);
        if (!o.for_text_.empty()) o.cond_ = rt::compile(o.for_text_);
        return;
    }
    const char* which = "Key expression";
    try {
        ProtectedSection guard;  // a text that does not compile makes the index unusable, raised below
        o.key_ = rt::compile(o.key_text_, mode);
        which = "FOR condition";
        if (!o.for_text_.empty()) o.cond_ = rt::compile(o.for_text_, mode);
    } catch (const rt::Error& e) {
        if (e.info().sub_code == base_sub::kNotPure)
            throw DbError(EG_CORRUPTION, kSubRefusedExpression, 0, o.path_, e.info().operation,
                          std::string(which) + " of the index file uses what an index may not:");
        throw DbError(EG_CORRUPTION, kSubCorruption, 0, o.path_, "index", std::string(which) + ": " + e.what());
    }
}

// The key's type, size and decimals from its value on the current record.
void probe_key(OrderImpl& o, int* size, int* dec) {
    OrderImpl::EvalGuard eg(o);
    SelectGuard g(Workspace::instance(), o.wa_.number());
    Value v = o.key_->eval();
    o.type_ = type_of(v);
    *dec = 0;
    switch (o.type_) {
        case 'C': *size = static_cast<int>(v.text().size()); break;
        case 'N':
            *size = display_width(v.num());
            *dec = v.num().fmt.decimals;
            break;
        case 'D': *size = 8; break;
        case 'L': *size = 1; break;
        default: throw DbError(EG_DATATYPE, kSubDataType, 0, o.path_, o.key_text_, "Key expression gives no key value");
    }
    if (*size < 1 || *size > ntx::kMaxKeySize)
        throw DbError(EG_LIMIT, 1001, 0, o.path_, o.key_text_, "Key size " + std::to_string(*size) + " out of range");
}

void build_file(OrderImpl& o, const ntx::IndexSpec& spec, const Scope* scope,
                const std::function<void(std::uint32_t, std::uint32_t)>& progress) {
    auto keys = o.collect(scope, progress, spec);
    try {
        // Replacing a file: nobody else may hold it.
        {
            OsFile existing;
            try {
                ProtectedSection guard;
                existing = OsFile::open(o.path_, false);
            } catch (DbError& e) {
                if (e.os_code() != kDosFileNotFound) rethrow_unexpected(e);
            }
            if (existing.is_open() && !existing.try_flock(true))
                throw DbError(EG_CREATE, 0, kDosSharingViolation, o.path_, "create",
                              "Create error - sharing violation");
            o.idx_ = ntx::Index::create(o.path_, spec, keys, ntx_options(o.wa_, o.type_, &o.id_));
        }
    } catch (const ntx::NtxError& e) {
        rethrow_ntx(e, o.path_);
    }
    o.cur_ = std::make_unique<ntx::Cursor>(*o.idx_);
    o.guard(!o.wa_.table().shared());
}

}  // namespace

int clear_stale_private_copies() {
    int removed = 0;
    std::error_code ec;
    const std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
    if (ec) return 0;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        const std::string name = e.path().filename().string();
        if (!name.starts_with(kPrivatePrefix) || !name.ends_with(".ntx")) continue;
        const std::string rest = name.substr(kPrivatePrefix.size());
        const std::size_t dash = rest.find('-');
        if (dash == 0 || dash == std::string::npos || dash > 9 || rest.find_first_not_of("0123456789") != dash)
            continue;
        const long pid = std::stol(rest.substr(0, dash));
        if (pid == getpid() || rt::fs::process_runs(pid)) continue;
        if (std::filesystem::remove(e.path(), ec)) ++removed;
    }
    return removed;
}

bool order_waiting(const Order& o) {
    auto* impl = dynamic_cast<const OrderImpl*>(&o);
    return impl && impl->waiting_;
}

bool finish_waiting(Order& o, int tries) {
    auto* impl = dynamic_cast<OrderImpl*>(&o);
    return !impl || impl->finish(tries);
}

IndexSpec read_index_spec(const std::string& path) {
    ntx::IndexSpec raw;
    if (!read_raw_header(path, raw)) throw_corrupt(path, "not an index file (no key expression in its header)");
    IndexSpec s;
    s.key = raw.key_expr;
    s.for_cond = raw.for_expr;
    s.unique = raw.unique;
    s.descending = raw.descending;
    s.from_file = true;
    return s;
}

std::unique_ptr<Order> open_order(WorkArea& wa, const std::string& path) {
    auto o = std::make_unique<OrderImpl>(wa, path);
    o->guard(!wa.table().shared());
    ntx::IndexSpec raw;
    bool rebuild = false;
    try {
        // The key type is not in the file: open as text first to read the header, then as the key gives.
        auto first = ntx::Index::open(path, ntx_options(wa, 'C'));
        raw.key_expr = first->key_expr();
        raw.for_expr = first->for_expr();
        raw.unique = first->unique();
        raw.descending = first->descending();
    } catch (const ntx::NtxError& e) {
        if (e.kind() != ntx::NtxError::Kind::Inconsistent || !read_raw_header(path, raw)) rethrow_ntx(e, path);
        rebuild = true;
    }
    o->key_text_ = raw.key_expr;
    o->for_text_ = raw.for_expr;
    // Whoever could write the file wrote these texts: pure functions only.
    compile_texts(*o, CompileMode::Pure);
    int size = 0, dec = 0;
    probe_key(*o, &size, &dec);
    if (rebuild && wa.table().readonly())
        throw DbError(EG_CORRUPTION, kSubInterruptedUpdate, 0, path, "index", "interrupted update: reindex needed");
    if (rebuild) {
        // An update was cut short: the file is built again in place from the table (others may have it open),
        // while every writer is kept away; it is never used as it stands.
        raw.type = static_cast<ntx::KeyType>(o->type_);
        raw.key_size = size;
        raw.key_decimals = dec;
        Table& t = wa.table();
        if (!t.exclude_writers()) {
            // Others hold locks on the table: the station reads through its own copy, and the file is rebuilt as
            // soon as the locks allow.
            auto keys = o->collect(nullptr, {}, raw);
            o->open_private(raw, keys);
            warn(path, "Naprawa zbioru indeksowego czeka na inne stanowiska;do tego czasu zbiór tylko do odczytu"_cp,
                 "Index update was interrupted; it must be rebuilt while nobody writes the table (others hold "
                 "locks on it now): read through a private copy until then");
            return o;
        }
        struct Admit {
            Table& t;
            ~Admit() { t.admit_writers(); }
        } admit{t};
        auto keys = o->collect(nullptr, {}, raw);
        try {
            o->idx_ = ntx::Index::rebuild_in_place(path, raw, keys, ntx_options(wa, o->type_, &o->id_));
        } catch (const ntx::NtxError& e) {
            rethrow_ntx(e, path);
        }
        probe(Probe::IndexRebuilt);
        o->cur_ = std::make_unique<ntx::Cursor>(*o->idx_);
        return o;
    }
    try {
        o->idx_ = ntx::Index::open(path, ntx_options(wa, o->type_, &o->id_));
    } catch (const ntx::NtxError& e) {
        rethrow_ntx(e, path);
    }
    o->cur_ = std::make_unique<ntx::Cursor>(*o->idx_);
    return o;
}

std::unique_ptr<Order> create_order(WorkArea& wa, const std::string& path, const IndexSpec& spec) {
    auto o = std::make_unique<OrderImpl>(wa, path);
    o->key_text_ = spec.key;
    o->for_text_ = spec.for_cond;
    o->for_fn_ = spec.for_check;
    compile_texts(*o, spec.from_file ? CompileMode::Pure : CompileMode::Full);
    ExprRef whl;
    if (!spec.while_cond.empty()) whl = rt::compile(spec.while_cond);
    // Records in scope: all of them, or from the current record on through the controlling order.
    Scope scope;
    bool scoped = whl || spec.while_check || spec.next > 0 || spec.rest;
    if (scoped) {
        std::uint32_t taken = 0;
        SelectGuard g(Workspace::instance(), wa.number());
        const std::size_t len = wa.table().record_len();
        bool keep = true;
        while (!wa.eof()) {
            if (spec.next > 0 && taken >= spec.next) break;
            if (whl) {
                Value w = whl->eval();
                if (w.is_logical() && !w.logical()) break;
            }
            if (spec.while_check && !spec.while_check()) break;
            scope.records.push_back(wa.recno());
            ++taken;
            wa.skip(1);
            // the image the skip read, of the record the scope takes next (until one does not fit)
            keep = keep && !wa.eof() && wa.record_buffer().size() == len && scope.keep(wa.record_buffer());
        }
        scope.done(len);
    }
    // Probe the key on a record (the first, or the blank one of an empty table).
    std::uint32_t n = wa.table().refresh_count();
    if (n > 0)
        wa.load(scoped && !scope.records.empty() ? scope.records.front() : 1);
    else
        wa.load(1);
    int size = 0, dec = 0;
    probe_key(*o, &size, &dec);
    ntx::IndexSpec ns;
    ns.key_expr = spec.key;
    ns.for_expr = spec.for_cond;
    ns.type = static_cast<ntx::KeyType>(o->type_);
    ns.key_size = size;
    ns.key_decimals = dec;
    ns.unique = spec.unique;
    ns.descending = spec.descending;
    build_file(*o, ns, scoped ? &scope : nullptr, spec.progress);
    return o;
}

}  // namespace rt::dbf
