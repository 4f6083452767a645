#pragma once

namespace sondar::gui {

// How opening a log ended: on show, failed (the user was told why), or cancelled by the user.
enum class OpenOutcome { Shown, Failed, Cancelled };

}  // namespace sondar::gui
