#pragma once
// A form's save among colleagues who may save the same files meanwhile: it writes what this
// form changed since it read the files, keeps what a colleague saved since into the other
// values, and asks where both changed the same value (yes: this form's; no: the colleague's,
// and the rest is saved; cancel: nothing is saved). The question is asked with nothing held,
// so a colleague may save while it is up; the answer stands only for the value it was given
// about, and a value saved again meanwhile is asked about again.
//
// The form describes its values as a list: each is one field or key, compared as text.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/System.h"

// The files kept in the save journal, then save run: it reads what they hold and writes them,
// or (false) writes nothing. From the first keep another copy's opens of these files wait and
// then refuse, so no colleague's save comes between that read and the writes. All that save
// wrote lands, or none of it. what names the files in the messages ("설정과 학교기본자료").
bool SaveFilesWhole(const std::vector<std::string>& files, const AnsiString& what, const std::function<bool()>& save);

class TMergedSave {
public:
    // A value as the form would save it; none: the form leaves it alone.
    using TValue = std::optional<AnsiString>;
    // What a save does with each value, judged against what the files hold now.
    struct TPlan {
        std::vector<char> Write;   // this form's value goes to the file
        std::vector<char> Theirs;  // the file's value comes into the form
        std::vector<std::size_t> Ask;
    };
    struct TSteps {
        // Runs body with the files held; body returns false when it wrote nothing. Returns
        // what body returned.
        std::function<bool(const std::function<bool()>& body)> Locked;
        // What the files hold now, one text per value, in the form's terms.
        std::function<std::vector<AnsiString>()> Read;
        // Writes the values plan.Write marks (mine holds them).
        std::function<void(const TPlan& plan, const std::vector<TValue>& mine)> Write;
        // The question's name of a value ("우편번호", "3번 김하나 우편번호").
        std::function<AnsiString(std::size_t)> Name;
        // A value as the form shows it ("" reads "(없음)"); by default the text itself.
        std::function<AnsiString(std::size_t, const AnsiString&)> Shown;
        // The values this save is about; by default all.
        std::function<bool(std::size_t)> Considered;
        // Values written whenever nobody else changed them, also when the file holds the same
        // text (a settings key that is to be there); by default none.
        std::function<bool(std::size_t)> WriteUnchanged;
        // The question's first line.
        AnsiString Head = "이 화면을 연 뒤에 다른 사용자가 같은 항목을 바꾸어 저장했습니다.";
    };

    // The form's values and the files' as the form read them: the ground of its next save.
    void Remember(const std::vector<TValue>& mine, const std::vector<AnsiString>& file);
    // One value written by the form itself, at once: no colleague's change.
    void Remember(std::size_t i, const TValue& mine, const AnsiString& file);
    bool Remembered() const { return !file_.empty(); }

    // The save of mine: false when the teacher chose not to save (nothing written). On true,
    // plan says what was written and what stays the colleague's, now holds what the files held
    // under the lock before the writes and after what they hold after them. The form then shows
    // the Theirs values and remembers what it shows (Rebase).
    bool Save(const std::vector<TValue>& mine, const TSteps& steps, TPlan& plan, std::vector<AnsiString>& now,
              std::vector<AnsiString>& after);
    // After a save: the form shows shown and the files hold after, for the considered values.
    void Rebase(const std::vector<TValue>& shown, const std::vector<AnsiString>& after,
                const std::function<bool(std::size_t)>& considered = {});

private:
    // One question's answer about one value: IDYES or IDNO, given while the file held About.
    struct TAnswer {
        AnsiString About;
        int Answer = 0;
    };
    TPlan Plan(const std::vector<TValue>& mine, const std::vector<AnsiString>& now,
               const std::vector<TAnswer>& answered, const TSteps& steps) const;
    // Asks about plan.Ask; false when the teacher chose not to save.
    bool Ask(const std::vector<std::size_t>& ask, const std::vector<TValue>& mine, const std::vector<AnsiString>& now,
             const TSteps& steps, std::vector<TAnswer>& answered) const;

    std::vector<TValue> mine_;     // the form's values when it read the files
    std::vector<AnsiString> file_;  // the files' values then
};
