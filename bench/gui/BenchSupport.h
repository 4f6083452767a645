#pragma once
// What the desktop program's benchmarks share: a notifier that prints (a
// message would open a box nobody closes there) and the open of a log as the
// user's command does it.

#include "base/Notifier.h"
#include "documents/LogDocument.h"
#include "frame/DocumentRouter.h"
#include "frame/MainFrame.h"
#include "views/ChildFrame.h"
#include "views/ThreadView.h"

#include <QEventLoop>

#include <cstdio>
#include <optional>

namespace sondar::gui {

class CPrintingNotifier final : public INotifier {
public:
    void Notify(std::string_view text, std::string_view detail) override {
        std::fprintf(stderr, "message: %.*s %.*s\n", int(text.size()), text.data(),
                     int(detail.size()), detail.data());
    }
};

// Opens the log through the frame's router and runs the event loop until the
// document is shown; the thread tree is then painted once. Null when it is not shown.
inline CLogDocument* OpenLog(CMainFrame& frame, const QString& path) {
    std::optional<OpenOutcome> outcome;
    QEventLoop loop;
    frame.Router().Open(path, [&outcome, &loop](OpenOutcome o) {
        outcome = o;
        loop.quit();
    });
    if (!outcome) loop.exec();
    if (outcome != OpenOutcome::Shown) return nullptr;
    CLogDocument* document = frame.Router().Active();
    if (document) document->Frame()->ThreadView()->viewport()->repaint();
    return document;
}

}  // namespace sondar::gui
