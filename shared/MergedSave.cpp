/*
 * Saves a form's values into files that others may have changed since the form read them.
 * TMergedSave compares what the file held at reading, what it holds now and what the form showed
 * and now wants. Save plans under the lock, lets the lock go to ask about clashes, then starts
 * again with the answers. Remember sets the ground for this beforehand, and Rebase renews it after
 * a save. SaveFilesWhole runs a save under a journal that commits it or rolls it back.
 */
#include "shared/MergedSave.h"

#include "platform/controls/Forms.h"
#include "platform/rtl/SaveJournal.h"
#include "platform/system/Windows.h"

bool SaveFilesWhole(const std::vector<std::string>& files, const AnsiString& what, const std::function<bool()>& save) {
    TSaveJournal journal;
    for (const std::string& f : files)
        if (journal.Keep(f) != 0)
            RaiseFmt<EInOutError>("%s: %s\n%s는 저장하기 전 그대로입니다.", NativeToAnsiPath(f), AnsiString(journal.Why()),
                                  what);
    try {
        if (!save()) {
            // Nothing written: the journal only goes.
            (void)journal.Commit();
            return false;
        }
        // Raised inside the try, so a failed commit is rolled back like a failed save.
        if (journal.Commit() != 0) RaiseFmt<EInOutError>("%s", AnsiString(journal.Why()));
    } catch (const std::exception& e) {
        const AnsiString why = e.what();
        if (journal.Rollback() != 0)
            // Kept: the next opening of the files puts it back.
            RaiseFmt<EInOutError>("%s\n%s를 저장하기 전으로 되돌리지 못했습니다(%s). 이 화면을 다시 열면 되돌립니다.", why,
                                  what, AnsiString(journal.Why()));
        RaiseFmt<EInOutError>("%s\n%s는 저장하기 전 그대로입니다.", why, what);
    }
    return true;
}

void TMergedSave::Remember(const std::vector<TValue>& mine, const std::vector<AnsiString>& file) {
    mine_ = mine;
    file_ = file;
}

void TMergedSave::Remember(std::size_t i, const TValue& mine, const AnsiString& file) {
    // Only file_ is checked, so both lists must have the same length. Before a ground is set, this
    // does nothing.
    if (i >= file_.size()) return;
    mine_[i] = mine;
    file_[i] = file;
}

// Say the file held "5" and the form showed "5". Form "7" with the file still "5" is a write; form
// "5" with the file now "6" is theirs; form "7" with the file "6" is a question. Values past the
// remembered lists count as changed here but not there, so with nothing remembered the form's
// differing values are written.
TMergedSave::TPlan TMergedSave::Plan(const std::vector<TValue>& mine, const std::vector<AnsiString>& now,
                                     const std::vector<TAnswer>& answered, const TSteps& steps) const {
    const std::size_t n = mine.size();
    TPlan plan{std::vector<char>(n, 0), std::vector<char>(n, 0), {}};
    for (std::size_t i = 0; i < n; ++i) {
        if (steps.Considered && !steps.Considered(i)) continue;
        // A colleague who saved what this form showed when it read the file (a value the form
        // put in its own terms: a default, a bound) changed nothing this form did not.
        const bool changedThere =
            i < file_.size() && now[i] != file_[i] && !(i < mine_.size() && mine_[i] && *mine_[i] == now[i]);
        // A value the form leaves alone is neither written nor asked about, yet a colleague's
        // change to it still comes into the form.
        if (!mine[i]) {
            plan.Theirs[i] = changedThere;
            continue;
        }
        const bool changedHere = i >= mine_.size() || mine[i] != mine_[i];
        if (!changedThere)
            plan.Write[i] = *mine[i] != now[i] || (steps.WriteUnchanged && steps.WriteUnchanged(i));
        else if (!changedHere) plan.Theirs[i] = 1;
        // Both saved the same: nothing to ask, the form shows the file's text.
        else if (Trim(*mine[i]) == Trim(now[i])) plan.Theirs[i] = 1;
        // An answer stands for the value it was given about; another one is asked about again.
        else if (i < answered.size() && answered[i].Answer && answered[i].About == now[i])
            (answered[i].Answer == IDYES ? plan.Write : plan.Theirs)[i] = 1;
        else plan.Ask.push_back(i);
    }
    return plan;
}

// The indexes come from Plan, which asks only about values the form has, so mine[i] can be read
// here. One answer covers all the values listed.
bool TMergedSave::Ask(const std::vector<std::size_t>& ask, const std::vector<TValue>& mine,
                      const std::vector<AnsiString>& now, const TSteps& steps, std::vector<TAnswer>& answered) const {
    auto shown = [&](std::size_t i, const AnsiString& value) {
        const AnsiString s = Trim(steps.Shown ? steps.Shown(i, value) : value);
        return s.empty() ? AnsiString("(없음)") : s;
    };
    AnsiString lines;
    for (std::size_t i : ask)
        lines += "  " + steps.Name(i) + ": 이 화면 " + shown(i, *mine[i]) + ", 저장된 값 " + shown(i, now[i]) + "\n";
    const int answer = Application->MessageBox(
        steps.Head + "\n" + lines +
            "\n예: 이 화면의 값으로 저장합니다.\n아니오: 다른 사용자가 저장한 값을 두고 나머지만 저장합니다.\n"
            "취소: 저장하지 않고 이 화면으로 돌아갑니다.",
        "사용자 확인", MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer != IDYES && answer != IDNO) return false;
    for (std::size_t i : ask) answered[i] = {now[i], answer};
    return true;
}

// The answers outlive the rounds. After a yes about "6", the next round writes if it still finds
// "6"; if it finds "8", About no longer matches and the question comes again.
bool TMergedSave::Save(const std::vector<TValue>& mine, const TSteps& steps, TPlan& plan, std::vector<AnsiString>& now,
                       std::vector<AnsiString>& after) {
    std::vector<TAnswer> answered(mine.size());
    for (;;) {
        const bool saved = steps.Locked([&] {
            now = steps.Read();
            plan = Plan(mine, now, answered, steps);
            if (!plan.Ask.empty()) return false;
            steps.Write(plan, mine);
            // Read before the lock goes, so after holds the result of this save and not a later
            // one.
            after = steps.Read();
            return true;
        });
        if (saved) return true;
        // Nothing written: a body that stopped for no question has nothing to ask either.
        if (plan.Ask.empty()) return false;
        if (!Ask(plan.Ask, mine, now, steps, answered)) return false;
    }
}

// Values not considered keep their old ground, so a colleague's change to them is still noticed at
// a later save.
void TMergedSave::Rebase(const std::vector<TValue>& shown, const std::vector<AnsiString>& after,
                         const std::function<bool(std::size_t)>& considered) {
    const std::size_t n = shown.size();
    mine_.resize(n);
    file_.resize(n);
    for (std::size_t i = 0; i < n && i < after.size(); ++i)
        if (!considered || considered(i)) {
            mine_[i] = shown[i];
            file_[i] = after[i];
        }
}
