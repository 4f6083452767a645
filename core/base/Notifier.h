#pragma once
// Every message meant for the user goes through a notifier. The desktop
// program, the command line and the tests each supply their own; the core
// never blocks on a dialog.

#include <string_view>

namespace sondar {

// `text` is the program's fixed message; `detail`, when not empty, says more
// (the file and the system's reason).
class INotifier {
public:
    virtual ~INotifier() = default;
    virtual void Notify(std::string_view text, std::string_view detail) = 0;
};

}  // namespace sondar
