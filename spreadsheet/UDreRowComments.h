#pragma once
// The pictures of a sheet by row: for each row that has any, the indexes of its drawings.
#include <vector>

#include "spreadsheet/UBiffBaseRecordLists.h"

class TCommentRowPos : public TObject {
public:
    explicit TCommentRowPos(Integer row = -1) : Row(row) {}
    AnsiString ClassName() const override { return "TCommentRowPos"; }
    void Add(Integer value) { values_.push_back(value); }
    int Count() const { return int(values_.size()); }
    Integer GetItems(int position) const { return values_.at(std::size_t(position)); }
    void SetItems(int position, Integer value) { values_.at(std::size_t(position)) = value; }
    void Delete(int position) { values_.erase(values_.begin() + position); }
    void DecrementAbove(Integer value);

    Integer Row;

private:
    std::vector<Integer> values_;
};

class TRowComments : public TBaseList {
public:
    AnsiString ClassName() const override { return "TRowComments"; }
    TCommentRowPos* Entry(int i) const { return static_cast<TCommentRowPos*>(TList::Items(i)); }
    void Add(Integer row, Integer value);
    // The row's entry, or an empty one that stays empty.
    const TCommentRowPos& GetItems(Integer row) const;
    bool Find(Integer row, int& position) const;
    // Removes the value at the position of the row's list; every greater value of the index
    // goes down by one, as the drawings after a deleted one move up.
    void Delete(Integer row, int position);

private:
    TCommentRowPos empty_;
};
