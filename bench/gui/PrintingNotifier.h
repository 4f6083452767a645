#pragma once
// The notifier of the desktop program's benchmarks: a message would open a box
// nobody closes there, so it goes to standard error.

#include "base/Notifier.h"

#include <cstdio>

namespace sondar::gui {

class CPrintingNotifier final : public INotifier {
public:
    void Notify(std::string_view text, std::string_view detail) override {
        std::fprintf(stderr, "message: %.*s %.*s\n", int(text.size()), text.data(),
                     int(detail.size()), detail.data());
    }
};

}  // namespace sondar::gui
