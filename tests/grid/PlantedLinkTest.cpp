// A symbolic link that another user planted in a shared folder (mode 1777, as the system's
// temporary folder) at the name a user saves to: no writer of the program follows it to
// replace the file it names, as the kernel would not let an open follow it.
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "GridTestUtil.h"
#include "platform/classes/IniFiles.h"
#include "platform/graphics/Graphics.h"
#include "spreadsheet/BiffAdapter.h"
#include "tests/support/TestSupport.h"

namespace {

using gridtest::Fill;

constexpr const char* kOwnBytes = "the user's own file\n";

// Before: each of the writers replaced the user's own file with its bytes.
TEST(PlantedLink, NoSaveFollowsAnotherUsersLinkInASharedFolder) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can plant links as another user";
    zvtest::TTempDir dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0711), 0);
    ASSERT_EQ(::mkdir(dir.File("own").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(dir.File("shared").c_str(), 0700), 0);
    ASSERT_EQ(::chmod(dir.File("shared").c_str(), 01777), 0);
    const std::string own = dir.File("own/report"), planted = dir.File("shared/report");

    const struct {
        const char* Name;
        std::function<void(const std::string&)> Save;
    } writers[] = {
        {"the grid saved as CSV", [](const std::string& f) {
             ZIzeDavudaVeda g(nullptr);
             Fill(g, {{"a", "b"}});
             g.SaveToCSV(f.c_str());
         }},
        {"a row appended to the CSV", [](const std::string& f) {
             ZIzeDavudaVeda g(nullptr);
             Fill(g, {{"c", "d"}});
             g.AppendToCSV(f.c_str());
         }},
        {"a setting written", [](const std::string& f) {
             TIniFile ini(f.c_str());
             ini.WriteString("grid", "width", "10");
         }},
        {"a workbook saved", [](const std::string& f) {
             TBiffFile wb;
             wb.Connect();
             wb.NewFile(1);
             wb.SaveAsXls(f.c_str(), nullptr);
         }},
        {"a picture saved", [](const std::string& f) {
             TBitmap b(4, 3, pf24bit);
             b.SaveToFile(f.c_str());
         }},
    };
    for (const auto& w : writers) {
        SCOPED_TRACE(w.Name);
        ASSERT_TRUE(zvtest::WriteFileBytes(own, std::string(kOwnBytes)));
        ::unlink(planted.c_str());
        ASSERT_EQ(zvtest::WaitChild(zvtest::StartChild([&] {
                      if (!zvtest::BecomeUser(zvtest::kNobody)) return 90;
                      return ::symlink(own.c_str(), planted.c_str()) == 0 ? 0 : 91;
                  })),
                  0);
        try {
            w.Save(planted);
            ADD_FAILURE() << "saved through the link";
        } catch (const Exception& e) {
            EXPECT_NE(e.Message().find(SysErrorMessage(EACCES)), AnsiString::npos) << e.Message();
        }
        EXPECT_TRUE(zvtest::ReadFileBytes(own) == kOwnBytes) << "the user's own file was replaced";
        struct stat st {};
        EXPECT_TRUE(::lstat(planted.c_str(), &st) == 0 && S_ISLNK(st.st_mode));
    }
}

}  // namespace
