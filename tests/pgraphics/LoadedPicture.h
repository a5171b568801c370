#pragma once
// A picture class loaded from bytes in memory, and what a load raised, for the tests of the
// picture readers.
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/classes/Classes.h"
#include "platform/graphics/PictureLimits.h"
#include "tests/support/TestSupport.h"

namespace pictest {

template <class TPictureClass>
std::unique_ptr<TPictureClass> Loaded(const std::vector<Byte>& bytes) {
    auto picture = std::make_unique<TPictureClass>();
    TMemoryStream m;
    m.WriteBuffer(bytes.data(), Int64(bytes.size()));
    m.SetPosition(0);
    picture->LoadFromStream(&m);
    return picture;
}

// "too large: " and its message for a refused size, the message of any other error, "" when
// it loaded.
inline std::string Raised(const std::function<void()>& load) {
    try {
        load();
    } catch (const EPictureTooLarge& e) {
        return "too large: " + e.Message();
    } catch (const Exception& e) {
        return e.Message();
    }
    return "";
}

// What body says, run in a child that may map 64 MB more and work cpuSeconds of CPU;
// "(the child failed)" when it does not get to say it.
inline std::string SaidInABoundedChild(const std::function<std::string()>& body, int cpuSeconds) {
    std::string said = "(the child failed)";
    int pipe[2];
    if (::pipe(pipe) != 0) return said;
    const int code = zvtest::RunBoundedChild(
        [&] {
            const std::string s = body();
            return ::write(pipe[1], s.data(), s.size()) == ssize_t(s.size()) ? 0 : 1;
        },
        64, cpuSeconds);
    ::close(pipe[1]);
    if (code == 0) {
        said.clear();
        char buf[512];
        for (ssize_t n; (n = ::read(pipe[0], buf, sizeof buf)) > 0;) said.append(buf, std::size_t(n));
    }
    ::close(pipe[0]);
    return said;
}

}  // namespace pictest
