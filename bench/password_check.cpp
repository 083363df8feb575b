// One login's password check: Argon2id verification with the interactive limits the users table uses. About 0.1 s
// is what those limits aim at; more than 1 s would make the login feel broken.
#include <benchmark/benchmark.h>

#include "startup/users/password_hash.hpp"

namespace {

void BM_PasswordVerify(benchmark::State& state) {
    const std::string hash = *hr::password_hash("Hasło-próbne-1");
    for (auto _ : state) benchmark::DoNotOptimize(hr::password_verify(hash, "Hasło-próbne-1"));
}
BENCHMARK(BM_PasswordVerify)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PasswordHash(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(hr::password_hash("Hasło-próbne-1"));
}
BENCHMARK(BM_PasswordHash)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
