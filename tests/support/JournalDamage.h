#pragma once
// The ways a crash or a full disk leaves a save's journal damaged, for tests that a damaged
// journal keeps the files of its save out.
#include <functional>
#include <string>
#include <vector>

namespace zvtest {

struct TJournalDamage {
    const char* Name;
    std::function<void(std::string&)> Damage;
};

inline const std::vector<TJournalDamage>& JournalDamages() {
    static const std::vector<TJournalDamage> damages = {
        {"zeroed", [](std::string& j) { j.assign(j.size(), '\0'); }},
        {"cut at two thirds", [](std::string& j) { j.resize(j.size() * 2 / 3); }},
    };
    return damages;
}

}  // namespace zvtest
