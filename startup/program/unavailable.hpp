// An operation of a part that is not there: the person who asked is told so.
#pragma once

#include <utility>

namespace hr {

// "Ta funkcja nie jest jeszcze dostępna".
void say_unavailable();

// Runs an installed action (a std::function of a seam) with its arguments; without one says so.
template <class F, class... A>
void run_or_unavailable(const F& action, A&&... args) {
    if (action)
        action(std::forward<A>(args)...);
    else
        say_unavailable();
}

}  // namespace hr
