#include "runtime/fs/fault.hpp"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "runtime/state/state_reset.hpp"

namespace rt::fs::fault {

namespace detail {
std::atomic<bool> g_armed{false};
}  // namespace detail

namespace {

struct State {
    Plan plan;
    std::uint64_t seen[2] = {0, 0};
    bool fired = false;
    bool dead = false;
    bool counting = true;
};

std::mutex g_mutex;
State g_state;

bool killing(Effect e) { return e == Effect::kill || e == Effect::torn_kill; }
bool torn(Effect e) { return e == Effect::torn || e == Effect::torn_kill; }

// The first half of a write, as a power cut or a death in the middle of it leaves it.
void write_half(int fd, std::int64_t off, const void* buf, std::size_t n) {
    const std::size_t half = n / 2;
    if (half == 0) return;
    // What reaches the file is what the test looks at; the result changes nothing.
    [[maybe_unused]] const ssize_t r =
        off >= 0 ? ::pwrite(fd, buf, half, static_cast<off_t>(off)) : ::write(fd, buf, half);
}

// Counts a change of the kind; the plan's effect when it is the one.
Go count(Kind kind, int fd, std::int64_t off, const void* buf, std::size_t n) {
    std::lock_guard lock(g_mutex);
    if (g_state.dead) return Go::skip;
    if (!g_state.counting) return Go::ahead;
    const std::uint64_t k = ++g_state.seen[static_cast<int>(kind)];
    if (g_state.fired || kind != g_state.plan.kind || k != g_state.plan.at) return Go::ahead;
    g_state.fired = true;
    const Effect e = g_state.plan.effect;
    if (torn(e) && buf) write_half(fd, off, buf, n);
    if (killing(e)) ::kill(::getpid(), SIGKILL);
    switch (e) {
        case Effect::fail: errno = EIO; return Go::fail;
        case Effect::enospc: errno = kind == Kind::write ? ENOSPC : EIO; return Go::fail;
        default: g_state.dead = true; return Go::skip;
    }
}

bool arm_from_environment() {
    const char* text = std::getenv("DOVUR_FAULT");
    if (!text) return false;
    if (auto p = parse(text)) arm(*p);
    return true;
}

// Read once as the program starts.
[[maybe_unused]] const bool g_from_environment = arm_from_environment();

const rt::StateReset fault_reset("runtime: file fault plan", disarm, rt::ResetStage::Runtime);

}  // namespace

void arm(const Plan& plan) {
    std::lock_guard lock(g_mutex);
    g_state = State{};
    g_state.plan = plan;
    g_state.counting = !plan.from_operation;
    detail::g_armed.store(true);
}

void operation_begins() {
    if (!detail::g_armed.load(std::memory_order_relaxed)) return;
    std::lock_guard lock(g_mutex);
    g_state.counting = true;
}

void disarm() {
    std::lock_guard lock(g_mutex);
    g_state = State{};
    detail::g_armed.store(false);
}

std::uint64_t seen(Kind kind) {
    std::lock_guard lock(g_mutex);
    return g_state.seen[static_cast<int>(kind)];
}

bool fired() {
    std::lock_guard lock(g_mutex);
    return g_state.fired;
}

bool dead() {
    std::lock_guard lock(g_mutex);
    return g_state.dead;
}

void end_here() {
    std::lock_guard lock(g_mutex);
    g_state.dead = true;
}

std::optional<Plan> parse(std::string_view text) {
    auto cut = [&text]() {
        const auto c = text.find(':');
        std::string_view part = text.substr(0, c);
        text = c == std::string_view::npos ? std::string_view() : text.substr(c + 1);
        return part;
    };
    const std::string_view effect = cut(), kind = cut(), number = cut(), from = text;
    Plan p;
    if (effect == "fail")
        p.effect = Effect::fail;
    else if (effect == "enospc")
        p.effect = Effect::enospc;
    else if (effect == "kill")
        p.effect = Effect::kill;
    else if (effect == "torn")
        p.effect = Effect::torn_kill;
    else
        return std::nullopt;
    if (kind == "write")
        p.kind = Kind::write;
    else if (kind == "name")
        p.kind = Kind::name;
    else
        return std::nullopt;
    if (number.empty() || number.size() > 18) return std::nullopt;
    p.at = 0;
    for (char c : number) {
        if (c < '0' || c > '9') return std::nullopt;
        p.at = p.at * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (p.at == 0 || (!from.empty() && from != "op")) return std::nullopt;
    p.from_operation = from == "op";
    return p;
}

namespace detail {

Go write_slow(int fd, std::int64_t off, const void* buf, std::size_t n) { return count(Kind::write, fd, off, buf, n); }

Go change_slow(Kind kind) { return count(kind, -1, -1, nullptr, 0); }

Go quiet_slow(Quiet what) {
    // A plan plays the end of the process, never the loss of what the system holds in memory: forcing to disk
    // would change nothing a test can see, only make every run slow.
    if (what == Quiet::sync) return Go::skip;
    std::lock_guard lock(g_mutex);
    if (!g_state.dead) return Go::ahead;
    errno = EIO;
    return Go::fail;
}

}  // namespace detail

bool unlink(const char* native) {
    switch (change(Kind::name)) {
        case Go::skip: return true;
        case Go::fail: return false;
        case Go::ahead: break;
    }
    return ::unlink(native) == 0;
}

}  // namespace rt::fs::fault
