// The dBase reader and the datasets over it.
#include <memory>

#include "FuzzEntries.h"
#include "FuzzInputFile.h"
#include "platform/db/DBTables.h"

namespace {

// Each read as each type; a value that is no value of the type raises, as it should.
template <class F>
void Try(F f) {
    try {
        f();
    } catch (const Exception&) {
    }
}

void ReadEveryField(TDataSet& t) {
    int records = 0;
    for (t.First(); !t.Eof() && records < 2000; t.Next(), ++records)
        for (int i = 0; i < t.FieldCount(); ++i) {
            TField* f = t.Fields()->Fields(i);
            Try([&] { f->AsString(); });
            Try([&] { f->AsInteger(); });
            Try([&] { f->AsFloat(); });
            Try([&] { f->AsBoolean(); });
            Try([&] { f->AsDateTime(); });
            Try([&] { f->Value(); });
            f->IsNull();
        }
}

// The input table opened in t and read through.
void OpenAndRead(TTable& t, const AnsiString& file) {
    t.SetDatabaseName(ExtractFilePath(file));
    t.SetTableName("input.dbf");
    t.Open();
    ReadEveryField(t);
}

}  // namespace

int ZvFuzzDbfInput(const std::uint8_t* data, std::size_t size) {
    const AnsiString file = zvfuzz::InputFile("input.dbf", data, size);
    {
        // First as a killed save's next opener finds it.
        zvfuzz::TKilledSave killed(file, data, size);
        Try([&] {
            TTable t(nullptr);
            OpenAndRead(t, file);
        });
        killed.Check();
    }
    Try([&] {
        TTable t(nullptr);
        OpenAndRead(t, file);
        if (t.FieldCount() == 0) return;
        TField* first = t.Fields()->Fields(0);
        t.First();
        const TDBValue key = first->Value();
        Try([&] { t.Locate(first->FieldName(), key, loPartialKey | loCaseInsensitive); });
        Try([&] {
            TQuery q(nullptr);
            q.SetDatabaseName(ExtractFilePath(file));
            q.SQL()->Add("SELECT * FROM input WHERE " + first->FieldName() + " IS NOT NULL ORDER BY " +
                         first->FieldName() + " DESC");
            q.Open();
            ReadEveryField(q);
        });
        Try([&] {
            t.First();
            t.Edit();
            first->SetAsString(first->AsString());
            if (t.FieldCount() > 2) t.Fields()->Fields(t.FieldCount() - 1)->Clear();
            t.Post();
            t.Append();
            first->SetAsString("1");
            t.Post();
            ReadEveryField(t);
        });
        // The same changes as one transaction: the whole table written anew and read back,
        // then one dropped.
        Try([&] {
            for (const bool keep : {true, false}) {
                t.StartTransaction();
                t.First();
                t.Edit();
                first->SetAsString(first->AsString());
                t.Post();
                t.Append();
                first->SetAsString("2");
                t.Post();
                if (keep)
                    t.Commit();
                else
                    t.Rollback();
                ReadEveryField(t);
            }
        });
    });
    return 0;
}
