#pragma once
// A picture class loaded from bytes in memory, and what a load raised, for the tests of the
// picture readers.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/classes/Classes.h"
#include "platform/graphics/PictureLimits.h"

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

}  // namespace pictest
